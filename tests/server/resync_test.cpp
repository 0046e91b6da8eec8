// A malformed frame through the built binary: one "Parse error", then every later message is
// answered as if the bad bytes had never been sent.
#include <gtest/gtest.h>

#include <ostream>

#include "lsp_client.hpp"
#include "server/protocol.hpp"
#include "syntax/parse_source.hpp"

namespace vorn::test {
namespace {

// Would shut the server down if it were ever taken as a message.
const std::string body = R"({"jsonrpc":"2.0","id":500,"method":"shutdown"})";
const std::string length = std::to_string(body.size());

std::string framed(const std::string& text) {
  return "Content-Length: " + std::to_string(text.size()) + "\r\n\r\n" + text;
}

struct BadBytes {
  const char* name;
  std::string bytes;
};

void PrintTo(const BadBytes& bad, std::ostream* out) { *out << bad.name; }

const BadBytes bad_frames[] = {
    {"missing_length", "Content-Type: application/vscode-jsonrpc; charset=utf-8\r\n\r\n" + body},
    {"negative_length", "Content-Length: -5\r\n\r\n" + body},
    {"letters", "Content-Length: abc\r\n\r\n" + body},
    {"hexadecimal", "Content-Length: 0x10\r\n\r\n" + body},
    {"beyond_64_bits", "Content-Length: 18446744073709551616\r\n\r\n" + body},
    {"header_line_without_line_break", "Content-Length: " + length + body},
    {"header_block_without_empty_line", "Content-Length: " + length + "\r\n" + body},
    {"length_too_short", "Content-Length: 10\r\n\r\n" + body},
    // The body takes in the start of the next frame, which is lost with it; nothing after it is.
    {"length_too_long", "Content-Length: " + std::to_string(body.size() + 20) + "\r\n\r\n" + body +
                            framed(R"({"jsonrpc":"2.0","id":999,"method":"shutdown"})")},
    // A usable length: the body is skipped whole, header-like text in it included.
    {"other_charset",
     "Content-Type: application/vscode-jsonrpc; charset=latin1\r\n" +
         framed(R"({"jsonrpc":"2.0","id":501,"method":"shutdown","params":{"Content-Length: 5":1}})")},
    {"stray_line", "hello, server\r\n"},
    {"stray_text_without_line_break", "hello, server"},
    {"megabyte_header_line", "X-Padding: " + std::string(1 << 20, 'x') + "\r\n\r\n"},
    {"megabyte_line_without_line_break", std::string(1 << 20, 'x')},
};

class Resync : public ::testing::TestWithParam<BadBytes> {};

TEST_P(Resync, OneParseErrorThenEveryMessageAnswered) {
  ServerProcess server;
  server.initialize();
  server.send_raw(GetParam().bytes);
  server.request(11, "textDocument/rename");
  server.notify("textDocument/didOpen", did_open("file:///tmp/notes.txt", "x"));
  server.request(12, "shutdown", std::nullopt);
  server.request(13, "shutdown", std::nullopt);
  server.notify("exit", std::nullopt);
  const std::vector<json> expected = {
      error_response(nullptr, -32700, "Parse error"),
      error_response(11, -32601, "Method not found"),
      publish("file:///tmp/notes.txt"),
      response(12, nullptr),
      error_response(13, -32600, "Invalid request"),
  };
  EXPECT_EQ(server.read_all(), expected);
  EXPECT_EQ(server.wait_exit(), 0);
  EXPECT_EQ(server.stderr_text(), "");
}

INSTANTIATE_TEST_SUITE_P(Table, Resync, ::testing::ValuesIn(bad_frames),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Resync, ChangeWithAnInvalidByteIsApplied) {
  ServerProcess server;
  server.initialize();
  const std::string uri = "file:///tmp/vorn-test/invalid.vorn";
  const std::string header = "# vorn-version: 0.6.0\n";
  server.notify("textDocument/didOpen", did_open(uri, header));
  EXPECT_EQ(server.read_message(), publish(uri));

  // A comment holding a lone byte 0xFF above a syntax error; the error moves with the new text.
  const std::string broken = "module M {\n  instances {\n    r1: \n  }\n}\n";
  const json change{{"textDocument", {{"uri", uri}, {"version", 2}}},
                    {"contentChanges", json::array({{{"text", header + "// @\n" + broken}}})}};
  std::string bytes = json{{"jsonrpc", "2.0"}, {"method", "textDocument/didChange"}, {"params", change}}.dump();
  bytes.replace(bytes.find('@'), 1, "\xff");
  server.send_raw(framed(bytes));

  const std::string stored = header + "// \xEF\xBF\xBD\n" + broken;
  const ParseResult parsed = parse_source(stored);
  ASSERT_EQ(parsed.diagnostics.size(), 1U);
  auto published = server.read_message();
  ASSERT_TRUE(published);
  const json diagnostics = (*published)["params"]["diagnostics"];
  ASSERT_EQ(diagnostics.size(), 1U) << published->dump();
  EXPECT_EQ(diagnostics[0]["code"], "E001");
  EXPECT_EQ(diagnostics[0]["range"], json(span_to_range(parsed.diagnostics[0].span, stored)));
  EXPECT_EQ(diagnostics[0]["range"]["start"], json({{"line", 4}, {"character", 8}}));

  // The stored text is the repaired one: saving analyses it again to the same result.
  server.notify("textDocument/didSave", json{{"textDocument", {{"uri", uri}}}});
  EXPECT_EQ(server.read_message(), published);
  server.notify("exit", std::nullopt);
  EXPECT_EQ(server.wait_exit(), 0);
}

}  // namespace
}  // namespace vorn::test
