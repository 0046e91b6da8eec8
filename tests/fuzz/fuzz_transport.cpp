// Feeds the frame reader and the dispatcher, in process, garbage that holds no "Content-Length"
// (nor "Content-Type") text before and between valid frames, and checks that every valid frame
// is answered, in order, with at most one "Parse error" where each run of garbage stood.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "server/json_reader.hpp"
#include "server/lsp_server.hpp"
#include "server/transport.hpp"
#include "server_io.hpp"
#include "text/ascii.hpp"

namespace {

using nlohmann::json;
using vorn::fuzz::contents;
using vorn::fuzz::fail;
using vorn::fuzz::file_with;
using vorn::fuzz::messages;

bool contains_word(std::string_view text, std::string_view word) {
  for (std::size_t at = 0; at + word.size() <= text.size(); ++at) {
    if (vorn::ascii_iequals(text.substr(at, word.size()), word)) return true;
  }
  return false;
}

std::string frame(std::string_view body, std::string_view header_before = "") {
  return std::string(header_before) + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
         std::string(body);
}

// A JSON string of the raw bytes: only what JSON itself forbids is escaped, so bytes that are
// not UTF-8 reach the reader as they are.
std::string json_string(std::string_view bytes) {
  std::string out = "\"";
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", byte);
      out += escape;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

const json parse_error = json::parse(
    R"({"jsonrpc":"2.0","id":null,"error":{"code":-32700,"message":"Parse error"}})");

// The reader of long strings against the library's parse of the same text, where each '~' of
// `garbage` stands for a run long enough to take the reader's own path.
void check_long_strings(std::string_view garbage) {
  std::string text;
  for (const char c : garbage) {
    if (c == '~') {
      text.append(1100, 'x');
    } else {
      text += c;
    }
  }
  const json want = json::parse(text, nullptr, false);
  const json got = vorn::parse_json(text);
  if (got.is_discarded() != want.is_discarded() || (!want.is_discarded() && got != want)) {
    fail("the long-string reader differs from the library", text);
  }
}

json answer(int id, const json& result) { return json{{"jsonrpc", "2.0"}, {"id", id}, {"result", result}}; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return -1;
  const std::string_view garbage(reinterpret_cast<const char*>(data) + 1, size - 1);
  check_long_strings(garbage);
  if (contains_word(garbage, "content-length") || contains_word(garbage, "content-type")) return -1;
  const std::size_t split = garbage.empty() ? 0 : data[0] % (garbage.size() + 1);
  const std::string_view before = garbage.substr(0, split);
  const std::string_view between = garbage.substr(split);

  const std::string echoed = R"({"text":)" + json_string(garbage) + "}";
  std::string input = std::string(before);
  input += frame(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{}})");
  input += frame(R"({"jsonrpc":"2.0","method":"initialized","params":{}})");
  input += frame(R"({"jsonrpc":"2.0","id":2,"method":"test/echo","params":)" + echoed + "}");
  input += between;
  input += frame(R"({"jsonrpc":"2.0","id":3,"method":"test/echo","params":{"n":3}})",
                 "Content-Type: application/vscode-jsonrpc; charset=utf-8\r\n");
  input += frame(R"({"jsonrpc":"2.0","method":"test/note","params":{}})");
  input += frame(R"({"jsonrpc":"2.0","id":4,"method":"shutdown"})");
  input += frame(R"({"jsonrpc":"2.0","method":"exit"})");

  const int in = file_with(input);
  const int out = file_with("");
  int notes = 0;
  {
    vorn::LspServer server(in, out);
    server.on_request("initialize", [](json) { return json{{"capabilities", json::object()}}; });
    server.on_request("test/echo", [](json params) { return params; });
    server.on_request("shutdown", [](json) { return json(); }, vorn::LspServer::Params::None);
    server.on_notification("test/note", [&notes](json) { ++notes; });
    if (server.serve() != vorn::LspServer::Outcome::Finished) fail("no reader");
  }
  const std::string output = contents(out);
  ::close(in);
  ::close(out);

  // Text that is valid UTF-8 comes back as it was sent; any other is repaired, never refused.
  const json sent = json::parse(echoed, nullptr, false);
  std::vector<json> expected;
  if (!before.empty()) expected.push_back(parse_error);
  expected.push_back(answer(1, {{"capabilities", json::object()}}));
  expected.push_back(sent.is_discarded() ? json() : answer(2, sent));
  if (!between.empty()) expected.push_back(parse_error);
  expected.push_back(answer(3, {{"n", 3}}));
  expected.push_back(answer(4, nullptr));

  // Each "Parse error" is optional: garbage that reads as header lines joins the next frame's.
  const std::vector<json> got = messages(output);
  std::size_t at = 0;
  for (const json& message : got) {
    while (at < expected.size() && expected[at] == parse_error && message != parse_error) ++at;
    if (at == expected.size()) fail("unexpected message", message.dump());
    const json& want = expected[at++];
    if (want.is_null()) {
      // The repaired echo: the id and a string, whatever replaced the invalid bytes.
      if (message.value("id", 0) != 2 || !message["result"]["text"].is_string()) {
        fail("bad repaired echo", message.dump());
      }
    } else if (message != want) {
      fail("wrong message", message.dump() + "\nexpected " + want.dump());
    }
  }
  while (at < expected.size() && expected[at] == parse_error) ++at;
  if (at != expected.size()) fail("a valid frame was not answered", output);
  if (notes != 1) fail("the notification was not handled");
  return 0;
}
