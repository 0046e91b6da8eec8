/*
 * Converts protocol messages between nlohmann::json and the server's records, and between protocol
 * positions and text offsets. The from_json overloads throw when a member is missing or has the
 * wrong type, and the rvalue overloads move document texts out of the tree. There are two writers
 * for outgoing records. to_json builds trees, while write_json and publish_diagnostics_message
 * append the same JSON text straight to a string, with members in sorted key order so the two
 * forms match. span_to_range and lsp_severity serve both diagnostic paths, so either form yields
 * the same range and severity.
 */
#include "server/protocol.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "server/json_writer.hpp"
#include "server/lsp_server.hpp"
#include "text/utf8.hpp"

namespace vorn {

namespace {

// Reads one coordinate. A missing member throws from at, and any value that is not a non-negative
// integer within 32 bits, such as -1, 2.5 or 4294967296, throws InvalidParams.
std::uint32_t position_member(const nlohmann::json& position, const char* name) {
  const nlohmann::json& value = position.at(name);
  if (!value.is_number_unsigned() ||
      value.get<std::uint64_t>() > std::numeric_limits<std::uint32_t>::max()) {
    throw InvalidParams(std::string("position ") + name + " is not a 32-bit unsigned integer");
  }
  return static_cast<std::uint32_t>(value.get<std::uint64_t>());
}

// Moves the string out of the tree instead of copying it. A value that is not a string makes
// get_ref throw type_error.
std::string take_string(nlohmann::json& value) { return std::move(value.get_ref<std::string&>()); }

}  // namespace

void from_json(const nlohmann::json& in, Position& out) {
  out.line = position_member(in, "line");
  out.character = position_member(in, "character");
}

void from_json(const nlohmann::json& in, TextDocumentIdentifier& out) {
  out.uri = in.at("uri").get_ref<const std::string&>();
}

void from_json(const nlohmann::json& in, TextDocumentParams& out) {
  from_json(in.at("textDocument"), out.text_document);
}

void from_json(const nlohmann::json& in, TextDocumentPositionParams& out) {
  from_json(in.at("textDocument"), out.text_document);
  from_json(in.at("position"), out.position);
}

void from_json(nlohmann::json&& in, DidOpenTextDocumentParams& out) {
  nlohmann::json& document = in.at("textDocument");
  out.text_document.uri = take_string(document.at("uri"));
  out.text_document.text = take_string(document.at("text"));
}

void from_json(nlohmann::json&& in, DidChangeTextDocumentParams& out) {
  from_json(in.at("textDocument"), out.text_document);
  auto& changes = in.at("contentChanges").get_ref<nlohmann::json::array_t&>();
  // Only the first change is kept. With an empty array, out.text is left untouched, which is none
  // for a fresh record.
  if (!changes.empty()) out.text = take_string(changes.front().at("text"));
}

bool changes_text_of(const nlohmann::json& in, std::string_view uri) {
  try {
    TextDocumentIdentifier document;
    from_json(in.at("textDocument"), document);
    const auto& changes = in.at("contentChanges").get_ref<const nlohmann::json::array_t&>();
    // Checks the members the rvalue overload reads without moving anything. A JSON error, a
    // different uri, no changes or a text that is not a string all give false.
    return document.uri == uri && !changes.empty() && changes.front().at("text").is_string();
  } catch (const nlohmann::json::exception&) {
    return false;
  }
}

void from_json(const nlohmann::json& in, FileEvent& out) {
  out.uri = in.at("uri").get_ref<const std::string&>();
}

void from_json(const nlohmann::json& in, DidChangeWatchedFilesParams& out) {
  const auto& changes = in.at("changes").get_ref<const nlohmann::json::array_t&>();
  out.changes.resize(changes.size());
  for (std::size_t i = 0; i < changes.size(); ++i) from_json(changes[i], out.changes[i]);
}

void to_json(nlohmann::json& out, const Location& location) {
  out = nlohmann::json{{"uri", location.uri}, {"range", location.range}};
}

void to_json(nlohmann::json& out, const CompletionItem& item) {
  out = nlohmann::json{
      {"label", item.label}, {"kind", static_cast<int>(item.kind)}, {"detail", item.detail}};
}

void to_json(nlohmann::json& out, const Hover& hover) {
  out = nlohmann::json{{"contents", {{"kind", "markdown"}, {"value", hover.markdown}}}};
}

void to_json(nlohmann::json& out, const LspDocumentSymbol& symbol) {
  out = nlohmann::json{{"name", symbol.name},
                       {"detail", symbol.detail},
                       {"kind", static_cast<int>(symbol.kind)},
                       {"range", symbol.range},
                       {"selectionRange", symbol.range}};
  // The member appears only when there are children, and each child goes through this same
  // overload, so nesting recurses.
  if (!symbol.children.empty()) out["children"] = symbol.children;
}

void to_json(nlohmann::json& out, const LspDiagnostic& diagnostic) {
  out = nlohmann::json{{"range", diagnostic.range},
                       {"severity", static_cast<int>(diagnostic.severity)},
                       {"source", diagnostic.source},
                       {"message", diagnostic.message}};
  if (diagnostic.code) out["code"] = *diagnostic.code;
}

// The members below go in the order nlohmann::json sorts them.

namespace {

// "character" sorts before "line", so it is written first, as in the tree form.
void write_position(std::string& out, Position position) {
  out += "{\"character\":";
  write_json_number(out, position.character);
  out += ",\"line\":";
  write_json_number(out, position.line);
  out += '}';
}

void write_diagnostic(std::string& out, const Range& range, DiagnosticSeverity severity,
                      const std::optional<std::string>& code, std::string_view source,
                      std::string_view message) {
  out += '{';
  // "code" sorts before "message", so when present it leads the object and brings its own comma.
  if (code) {
    out += "\"code\":";
    write_json_string(out, *code);
    out += ',';
  }
  out += "\"message\":";
  write_json_string(out, message);
  out += ",\"range\":";
  write_json(out, range);
  out += ",\"severity\":";
  write_json_number(out, static_cast<std::uint64_t>(severity));
  out += ",\"source\":";
  write_json_string(out, source);
  out += '}';
}

// Unknown severity bytes cannot come from the checks; clamp rather than emit a bad value.
DiagnosticSeverity lsp_severity(const SourceDiagnostic& finding) {
  // Severity bytes 0, 1 and 2 become Error, Warning and Information, and 3 or more becomes Hint: 7
  // gives min(7, 3) + 1 = 4.
  return static_cast<DiagnosticSeverity>(std::min<int>(finding.severity, 3) + 1);
}

constexpr std::string_view diagnostic_source = "vorn";

}  // namespace

void write_json(std::string& out, const Range& range) {
  out += "{\"end\":";
  write_position(out, range.end);
  out += ",\"start\":";
  write_position(out, range.start);
  out += '}';
}

void write_json(std::string& out, const LspDiagnostic& diagnostic) {
  write_diagnostic(out, diagnostic.range, diagnostic.severity, diagnostic.code, diagnostic.source,
                   diagnostic.message);
}

void write_json(std::string& out, const LspDocumentSymbol& symbol) {
  out += '{';
  // "children" sorts before "detail", so it leads when present, and the vector overload writes
  // nested symbols the same way.
  if (!symbol.children.empty()) {
    out += "\"children\":";
    write_json(out, symbol.children);
    out += ',';
  }
  out += "\"detail\":";
  write_json_string(out, symbol.detail);
  out += ",\"kind\":";
  write_json_number(out, static_cast<std::uint64_t>(symbol.kind));
  out += ",\"name\":";
  write_json_string(out, symbol.name);
  out += ",\"range\":";
  write_json(out, symbol.range);
  out += ",\"selectionRange\":";
  write_json(out, symbol.range);
  out += '}';
}

void write_json(std::string& out, const std::vector<LspDocumentSymbol>& symbols) {
  out += '[';
  for (std::size_t i = 0; i < symbols.size(); ++i) {
    if (i > 0) out += ',';
    write_json(out, symbols[i]);
  }
  out += ']';
}

std::string publish_diagnostics_message(std::string_view uri,
                                        const std::vector<SourceDiagnostic>& findings,
                                        std::string_view text) {
  // The envelope keys are already in sorted order, and "diagnostics" precedes "uri" inside params,
  // so the text equals nlohmann::json's serialization.
  std::string out =
      R"({"jsonrpc":"2.0","method":"textDocument/publishDiagnostics","params":{"diagnostics":[)";
  for (std::size_t i = 0; i < findings.size(); ++i) {
    const SourceDiagnostic& finding = findings[i];
    if (i > 0) out += ',';
    write_diagnostic(out, span_to_range(finding.span, text), lsp_severity(finding), finding.code,
                     diagnostic_source, finding.message);
  }
  out += "],\"uri\":";
  write_json_string(out, uri);
  out += "}}";
  return out;
}

// ordered_json keeps insertion order rather than sorting keys. Every level other than Info is sent
// as "warning".
nlohmann::ordered_json drill_down_status_notification(const DrillDownStatusParams& params) {
  return {{"jsonrpc", "2.0"},
          {"method", "vorn/drillDownStatus"},
          {"params",
           {{"uri", params.uri},
            {"range", params.range},
            {"level", params.level == DrillDownLevel::Info ? "info" : "warning"},
            {"message", params.message}}}};
}

Cursor position_to_cursor(const LineIndex& lines, Position position) {
  const std::string_view text = lines.text;
  // A line index at or beyond the count of line starts maps to the text's end.
  if (position.line >= lines.starts.size()) return {text.size(), Cursor::Place::PastLastLine};
  std::uint64_t offset = lines.starts[position.line];
  // Advances one code point per character by its UTF-8 length. On the line "aé\n", character 5
  // passes a (1 byte) and é (2 bytes) and meets the newline 3 bytes in, returning PastLineEnd
  // there. Character 3 stops on that newline with OnLine.
  for (std::uint32_t left = position.character; left > 0; --left) {
    if (offset == text.size() || text[offset] == '\n') return {offset, Cursor::Place::PastLineEnd};
    offset += utf8_char_length(text, offset);
  }
  return {offset, Cursor::Place::OnLine};
}

namespace {

// Clamps instead of wrapping: 4294967290 plus 10 gives 4294967295.
std::uint32_t saturating_add(std::uint32_t base, std::uint64_t extra) {
  constexpr std::uint64_t max = std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(max, base + extra));
}

}  // namespace

Range span_to_range(const Span& span, std::string_view text) {
  // Span lines and columns count from 1, and 0 is treated as the first.
  const std::uint32_t line = span.line > 0 ? span.line - 1 : 0;
  const std::uint32_t character = span.column > 0 ? span.column - 1 : 0;
  const std::uint64_t length = text.size();
  // Offsets are clamped into the text and the end is kept at or after the start, so a stale or
  // reversed span gets width 0.
  const std::uint64_t s = std::min(span.start, length);
  const std::uint64_t e = std::max(s, std::min(span.end, length));
  const std::uint64_t width = utf8_count_chars(text, s, e);
  return Range{Position{line, character}, Position{line, saturating_add(character, width)}};
}

// The range and severity match those written by publish_diagnostics_message, and source is always
// "vorn".
LspDiagnostic to_lsp_diagnostic(const SourceDiagnostic& finding, std::string_view text) {
  return LspDiagnostic{
      span_to_range(finding.span, text),
      lsp_severity(finding),
      finding.code,
      std::string(diagnostic_source),
      finding.message,
  };
}

}  // namespace vorn
