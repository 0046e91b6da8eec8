// The protocol life cycle and framework answers, through the built binary.
#include <gtest/gtest.h>

#include "lsp_client.hpp"

namespace vorn::test {
namespace {

// A null id leaves "id" out, which makes a notification. A params of std::nullopt leaves "params"
// out entirely, while nullptr sets it to JSON null; the missing_params case relies on that
// difference.
json message(const json& id, std::string_view method, std::optional<json> params = json::object()) {
  json out{{"jsonrpc", "2.0"}, {"method", method}};
  if (!id.is_null()) out["id"] = id;
  if (params) out["params"] = std::move(*params);
  return out;
}

json notification(std::string_view method, std::optional<json> params = json::object()) {
  return message(nullptr, method, std::move(params));
}

// Raw bytes of one message with the given extra header lines.
json frame(std::string_view body, std::string_view headers = "",
           std::string_view length_name = "Content-Length") {
  // Returns a json holding a string, so the case loop sends these bytes raw instead of re-encoding
  // them. The length header comes first, under `length_name`, then the extra header lines, then
  // the blank line; for example frame("{}") is "Content-Length: 2\r\n\r\n{}".
  return std::string(length_name) + ": " + std::to_string(body.size()) + "\r\n" +
         std::string(headers) + "\r\n" + std::string(body);
}

// Compared as a whole answer, so any change to the advertised capabilities or to serverInfo must
// be made here as well.
const json initialize_answer = json::parse(R"({
  "capabilities": {
    "textDocumentSync": 1,
    "hoverProvider": true,
    "completionProvider": {"triggerCharacters": [":", "."]},
    "definitionProvider": true,
    "referencesProvider": true,
    "documentSymbolProvider": true
  },
  "serverInfo": {"name": "vorn-lsp", "version": "0.6.0"}
})");

// A .txt document, expected to be published with the empty diagnostics that publish() defaults to.
const json open_text = did_open("file:///tmp/notes.txt", "hello");

// Each case sends its messages (a string is sent as raw bytes), then "exit", and expects exactly
// the listed messages before the server exits with status 0 and an empty stderr.
struct LifecycleCase {
  // Becomes the test's name through the generator below, so it must be a valid identifier.
  const char* name;
  // JSON objects are encoded and framed; JSON strings are written as raw bytes.
  std::vector<json> sends;
  // The complete sequence of output expected before end of output, in order.
  std::vector<json> expected;
};

// Before initialize, requests get -32002 and notifications get nothing. A second initialize, and
// any request after shutdown, gets -32600, and notifications after shutdown are dropped. Unknown
// requests get -32601, including "$/" ones, while unknown notifications are silent. A missing or
// null params field on a request gets -32602. Nine malformed frames each get a parse error with a
// null id. A body with trailing spaces, a utf8 charset, lowercase header names and a quoted UTF-8
// charset are all accepted. A response from the client gets no reply.
const LifecycleCase lifecycle_cases[] = {
    {"before_initialize",
     {message(1, "shutdown", std::nullopt), message(2, "textDocument/hover"),
      message(3, "no/such/method"), notification("textDocument/didOpen", open_text),
      notification("initialized"), message(4, "initialize"),
      notification("textDocument/didOpen", open_text)},
     {error_response(1, -32002, "Server not initialized"),
      error_response(2, -32002, "Server not initialized"),
      error_response(3, -32002, "Server not initialized"), response(4, initialize_answer),
      publish("file:///tmp/notes.txt")}},
    {"second_initialize",
     {message("a", "initialize"), message("b", "initialize"), message("c", "shutdown")},
     {response("a", initialize_answer), error_response("b", -32600, "Invalid request"),
      response("c", nullptr)}},
    {"after_shutdown",
     {message(1, "initialize"), message(2, "shutdown", std::nullopt), message(3, "shutdown"),
      message(4, "textDocument/hover"), message(5, "initialize"),
      notification("textDocument/didOpen", open_text)},
     {response(1, initialize_answer), response(2, nullptr),
      error_response(3, -32600, "Invalid request"), error_response(4, -32600, "Invalid request"),
      error_response(5, -32600, "Invalid request")}},
    {"unknown_methods",
     {message(1, "initialize"), message(2, "textDocument/rename"), notification("no/such"),
      notification("$/setTrace"), message(3, "$/custom"), notification("textDocument/didOpen", open_text)},
     {response(1, initialize_answer), error_response(2, -32601, "Method not found"),
      error_response(3, -32601, "Method not found"), publish("file:///tmp/notes.txt")}},
    {"missing_params",
     {message(1, "initialize", std::nullopt), message(2, "initialize", nullptr),
      message(3, "initialize"), notification("textDocument/didOpen", std::nullopt),
      notification("textDocument/didOpen", json{{"textDocument", {{"uri", "file:///x.txt"}}}}),
      message(4, "shutdown")},
     {error_response(1, -32602, "Missing params field"),
      error_response(2, -32602, "Missing params field"), response(3, initialize_answer),
      response(4, nullptr)}},
    {"undecodable_messages",
     {frame("{not json"), frame(R"({"id":1,"method":"initialize","params":{}})"),
      frame(R"({"jsonrpc":"2.0","id":1.5,"method":"initialize","params":{}})"),
      frame(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":7})"), frame("[1,2]"),
      frame("\"\xff\xfe\""), json("garbage\r\n\r\n"), json("Content-Length: 12x\r\n\r\n"),
      frame("{}", "Content-Type: application/vscode-jsonrpc; charset=latin1\r\n"),
      frame(R"({"jsonrpc":"2.0","id":9,"method":"initialize","params":{}}  )",
            "Content-Type: application/vscode-jsonrpc; charset=utf8\r\n"),
      frame(R"({"jsonrpc":"2.0","id":10,"method":"shutdown","params":{}})",
            "content-type: application/json; charset=\"UTF-8\"\r\n", "content-length"),
      frame(R"({"jsonrpc":"2.0","id":77,"result":null})")},
     {error_response(nullptr, -32700, "Parse error"), error_response(nullptr, -32700, "Parse error"),
      error_response(nullptr, -32700, "Parse error"), error_response(nullptr, -32700, "Parse error"),
      error_response(nullptr, -32700, "Parse error"), error_response(nullptr, -32700, "Parse error"),
      error_response(nullptr, -32700, "Parse error"), error_response(nullptr, -32700, "Parse error"),
      error_response(nullptr, -32700, "Parse error"), response(9, initialize_answer),
      response(10, nullptr)}},
    {"exit_before_initialize", {}, {}},
    {"messages_after_exit_are_not_handled",
     {message(1, "initialize"), notification("exit"), message(2, "shutdown")},
     {response(1, initialize_answer)}},
};

// Each table row runs as its own test against a fresh server process.
class Lifecycle : public ::testing::TestWithParam<LifecycleCase> {};

TEST_P(Lifecycle, AnswersExactly) {
  ServerProcess server;
  for (const json& send : GetParam().sends) {
    if (send.is_string()) {
      server.send_raw(send.get<std::string>());
    } else {
      server.send(send);
    }
  }
  // Every case ends with exit sent after its messages, so the server always has a way out, even in
  // the case that already sent exit.
  server.notify("exit", std::nullopt);
  // read_all runs until the server's output closes, so any extra or missing message fails the
  // comparison.
  EXPECT_EQ(server.read_all(), GetParam().expected);
  EXPECT_EQ(server.wait_exit(), 0);
  EXPECT_EQ(server.stderr_text(), "");
}

// Makes gtest print a case as its name instead of dumping the raw bytes of the struct.
void PrintTo(const LifecycleCase& c, std::ostream* os) { *os << c.name; }
INSTANTIATE_TEST_SUITE_P(Table, Lifecycle, ::testing::ValuesIn(lifecycle_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Input ends with no shutdown or exit while two documents are open; the server must still publish
// both and exit with 0.
TEST(Serving, EndOfInputWithOpenDocumentsExitsZero) {
  ServerProcess server;
  server.initialize();
  server.notify("textDocument/didOpen", did_open("file:///tmp/a.vorn", "module M {\n}\n"));
  server.notify("textDocument/didOpen", did_open("file:///tmp/b.txt", "x"));
  server.close_input();
  const auto messages = server.read_all();
  ASSERT_EQ(messages.size(), 2U);  // both documents were still published
  // Only the .txt publication is compared exactly, because the .vorn document's diagnostics depend
  // on analysis.
  EXPECT_EQ(messages[1], publish("file:///tmp/b.txt"));
  EXPECT_EQ(server.wait_exit(), 0);
  EXPECT_EQ(server.stderr_text(), "");
}

// The server's standard output loses its reader before anything is written, so its answer to
// initialize cannot be delivered; it must still exit with 0 and write nothing to stderr.
TEST(Serving, ClosedOutputEndsQuietly) {
  ServerProcess server;
  server.close_output();
  server.request(1, "initialize");
  EXPECT_EQ(server.wait_exit(), 0);
  EXPECT_EQ(server.stderr_text(), "");
}

// The lengths are 10^15, 2^64 − 1, and a number beyond the range of a 64-bit integer. The bodies
// are cut short or absent, so a server that allocated the declared size up front would fail here.
TEST(Serving, HugeOrTruncatedBodiesDoNotAllocateTheirLength) {
  for (const char* header : {"Content-Length: 1000000000000000\r\n\r\n{\"jsonrpc\"",
                             "Content-Length: 18446744073709551615\r\n\r\n{",
                             "Content-Length: 99999999999999999999999\r\n\r\n"}) {
    ServerProcess server;
    server.send_raw(header);
    server.close_input();
    // An unusable length is answered; a usable one waits for a body that never comes.
    const auto messages = server.read_all();
    // Either a parse error for the unusable length or nothing at all, so up to one message.
    EXPECT_LE(messages.size(), 1U) << header;
    EXPECT_EQ(server.wait_exit(), 0) << header;
    EXPECT_EQ(server.stderr_text(), "") << header;
  }
}

// 100000 nested arrays in the params of a notification with an unknown method, which gets no
// answer. The server must survive this and still answer the next request.
TEST(Serving, DeeplyNestedJsonIsHandled) {
  ServerProcess server;
  const std::string nested = std::string(100000, '[') + std::string(100000, ']');
  // frame returns a json holding a string, so the bytes are taken out with get.
  server.send_raw(frame(R"({"jsonrpc":"2.0","method":"x","params":)" + nested + "}").get<std::string>());
  server.request(1, "initialize");
  server.notify("exit", std::nullopt);
  const auto messages = server.read_all();
  ASSERT_EQ(messages.size(), 1U);
  EXPECT_EQ(messages[0], response(1, initialize_answer));
  EXPECT_EQ(server.wait_exit(), 0);
}

// The server's answer writes block while the client does not read, so later messages wait in
// the queue, where "$/cancelRequest" finds them. The reader takes at most 64 KiB per read and
// handles every complete message before it reads again, so once a padding far larger than a pipe
// buffer has been written, the cancellation before it has been taken in.
TEST(Serving, CancelledQueuedRequestIsAnsweredWithCancellation) {
  ServerProcess server;
  server.initialize();
  // A URI of about 300000 bytes makes the publication larger than a pipe buffer, so the server's
  // write blocks while this test is still sending and not reading.
  const std::string long_uri = "file:///tmp/" + std::string(300000, 'a') + ".txt";
  server.notify("textDocument/didOpen", did_open(long_uri, ""));
  // This request arrives while the server is stuck writing the publication, so it is still waiting
  // in the queue when its cancellation is read.
  server.request(7, "shutdown", std::nullopt);
  server.notify("$/cancelRequest", json{{"id", 7}});
  // 2 MiB of padding, per the comment above this test, so the reader has taken in the cancellation
  // of 7 before the later messages.
  server.notify("$/padding", json{{"fill", std::string(std::size_t{1} << 21, 'p')}});
  server.request(8, "shutdown", std::nullopt);
  server.notify("$/cancelRequest", json{{"id", 8}});  // too late, or an answer: either way one answer
  server.notify("$/cancelRequest", json{{"id", 99}});  // nothing with that id
  server.notify("exit", std::nullopt);

  const auto messages = server.read_all();
  // The publication, the cancellation of 7 and one answer for 8. The cancellation of 99 and both
  // notifications add nothing.
  ASSERT_EQ(messages.size(), 3U);
  EXPECT_EQ(messages[0], publish(long_uri));
  EXPECT_EQ(messages[1], error_response(7, -32800, "Request cancelled"));
  // Only the id is checked, because 8 may have been answered with its result or with a
  // cancellation.
  EXPECT_EQ(messages[2]["id"], 8);
  EXPECT_EQ(server.wait_exit(), 0);
  EXPECT_EQ(server.stderr_text(), "");
}

}  // namespace
}  // namespace vorn::test
