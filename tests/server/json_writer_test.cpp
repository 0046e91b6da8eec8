// The direct JSON writer against nlohmann's dump of the same values: the bytes must be equal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "server/json_writer.hpp"
#include "server/lsp_server.hpp"
#include "server/protocol.hpp"

namespace vorn {
namespace {

// The reference bytes: the value converted to an nlohmann tree and passed through encode_message,
// which the direct writer's output must equal byte for byte.
template <typename Value>
std::string dumped(const Value& value) {
  return encode_message(nlohmann::json(value));
}

// Yields the 32 bytes 0x00 through 0x1F and then 0x7F, 33 in all, so the escaping of each control
// byte is compared in one string.
std::string all_control_characters() {
  std::string out;
  for (int c = 0; c < 0x20; ++c) out += static_cast<char>(c);
  return out + "\x7F";
}

// Valid escapes, control bytes, an embedded NUL and valid multibyte UTF-8, followed by several
// malformed sequences; whatever the reference makes of each, the writer must produce the same. The
// NUL entry passes its length of 12 explicitly, because a plain literal would end the string at
// the NUL.
const std::string tricky_strings[] = {
    "",
    "plain text",
    "quote \" backslash \\ slash / end",
    all_control_characters(),
    std::string("nul \0 inside", 12),
    "\xC3\xA9 \xF0\x9F\x98\x80 \xE4\xB8\xAD \xEF\xBF\xBD",  // é 😀 中 U+FFFD
    "\xC3",                                              // cut at the end
    "bad \xC3 byte \xFF\n\"after\"",
    "\xE2\x82",                      // cut three-byte character
    "\xED\xA0\x80 surrogate",        // an encoded surrogate
    "\xC0\xAF overlong",             // overlong '/'
    "\xF4\x90\x80\x80 past U+10FFFF",
    "\x80\x80\xBF stray continuations",
    "\xF0\x9F\x98\t cut by a tab",
};

TEST(JsonWriter, StringsAsNlohmannDumpsThem) {
  for (const std::string& text : tricky_strings) {
    std::string written;
    write_json_string(written, text);
    // Most inputs are unprintable, so PrintToString names the failing one in escaped form.
    EXPECT_EQ(written, dumped(text)) << ::testing::PrintToString(text);
  }
}

TEST(JsonWriter, NumbersAsNlohmannDumpsThem) {
  // Zero, a small value, the largest 32-bit value and the largest 64-bit value, so any narrowing
  // or signed conversion would show.
  for (const std::uint64_t value : {0ULL, 7ULL, 4294967295ULL, 18446744073709551615ULL}) {
    std::string written;
    write_json_number(written, value);
    EXPECT_EQ(written, dumped(value));
  }
}

// Each string appears in two findings: once as the leading text with an empty optional, once as
// the optional text beside the fixed "coded". The two findings have different ranges and kinds.
std::vector<SourceDiagnostic> tricky_findings() {
  std::vector<SourceDiagnostic> findings;
  std::uint8_t severity = 0;
  for (const std::string& text : tricky_strings) {
    findings.push_back(SourceDiagnostic{text, std::nullopt, {1, 4, 1, 2}, severity, FindingKind::Other});
    findings.push_back(SourceDiagnostic{"coded", text, {0, 9, 1, 1}, severity, FindingKind::DesignRule});
    // Severities run 0, 1, 2, 3, 4, 5, 0, …; over the 14 strings every value from 0 to 5 occurs.
    severity = static_cast<std::uint8_t>((severity + 1) % 6);  // 4 and 5 are clamped
  }
  return findings;
}

// The message as it was built before the direct writer: a tree of the protocol records.
std::string publication_tree(const std::string& uri, const std::vector<SourceDiagnostic>& findings,
                             std::string_view text) {
  std::vector<LspDiagnostic> diagnostics;
  for (const SourceDiagnostic& finding : findings) diagnostics.push_back(to_lsp_diagnostic(finding, text));
  return encode_message(nlohmann::json{
      {"jsonrpc", "2.0"},
      {"method", "textDocument/publishDiagnostics"},
      {"params", {{"uri", uri}, {"diagnostics", diagnostics}}}});
}

TEST(JsonWriter, PublicationAsTheTreeOfItsRecords) {
  // Two lines that contain a two-byte and a four-byte UTF-8 character, so converting the findings
  // against this text works on multibyte content.
  const std::string text = "x\xC3\xA9yz\n\xF0\x9F\x98\x80 abcdef";
  const std::vector<SourceDiagnostic> findings = tricky_findings();
  // A percent-encoded URI and one holding a quote, a backslash and an invalid byte, so the URI
  // field needs escaping too.
  for (const std::string& uri : {std::string("file:///a%20b/c.vorn"), std::string("u\"\\\xFF")}) {
    EXPECT_EQ(publish_diagnostics_message(uri, findings, text), publication_tree(uri, findings, text));
    // No findings and empty text, which compares the empty diagnostics array as well.
    EXPECT_EQ(publish_diagnostics_message(uri, {}, ""), publication_tree(uri, {}, ""));
  }
}

TEST(JsonWriter, DiagnosticAndRangeAsTheirTrees) {
  for (const SourceDiagnostic& finding : tricky_findings()) {
    const LspDiagnostic diagnostic = to_lsp_diagnostic(finding, "abc\xC3\xA9");
    std::string written;
    write_json(written, diagnostic);
    EXPECT_EQ(written, dumped(diagnostic));
  }
  std::string range;
  // 4294967295 is the largest 32-bit unsigned value.
  write_json(range, Range{{4294967295U, 0}, {1, 2}});
  EXPECT_EQ(range, dumped(Range{{4294967295U, 0}, {1, 2}}));
}

TEST(JsonWriter, OutlineAsTheTreeOfItsRecords) {
  std::vector<LspDocumentSymbol> outline;
  for (const std::string& text : tricky_strings) {
    // The tricky string lands in the leaf's first field, the middle's second field and both of the
    // top symbol's, at three levels of nesting.
    LspDocumentSymbol leaf{text, "leaf", SymbolKind::Field, {{1, 2}, {3, 4}}, {}};
    LspDocumentSymbol middle{"m", text, SymbolKind::Variable, {{0, 0}, {0, 1}}, {leaf, leaf}};
    outline.push_back({text, text, SymbolKind::Module, {{5, 6}, {7, 8}}, {middle, leaf}});
  }
  // The empty outline is compared as well as the full one.
  for (const auto& symbols : {std::vector<LspDocumentSymbol>{}, outline}) {
    std::string written;
    write_json(written, symbols);
    EXPECT_EQ(written, dumped(symbols));
  }
}

}  // namespace
}  // namespace vorn
