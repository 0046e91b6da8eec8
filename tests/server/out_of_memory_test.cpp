// Running out of memory while a message is read drops that message only: the editor is told, a
// request is answered with an error when its id can be found without decoding it, the next
// message is read, and every document keeps its state.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "allocation_limit.hpp"
#include "lsp_client.hpp"
#include "memory_file_system.hpp"
#include "server/backend.hpp"
#include "server/lsp_server.hpp"

namespace vorn::test {
namespace {

// The server of the binary, in this process, so that its allocations can be limited.
void serve(int input, int output) {
  LspServer server(input, output);
  MemoryWorkspace workspace;
  Backend backend(server.client(), workspace.workspace);
  register_handlers(server, backend);
  server.serve();
}

std::string frame(const std::string& body) {
  return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

json out_of_memory(std::size_t bytes) {
  return json{{"jsonrpc", "2.0"},
              {"method", "window/showMessage"},
              {"params",
               {{"type", 1},
                {"message", "vorn-lsp could not read a message of " + std::to_string(bytes) +
                                " bytes: out of memory"}}}};
}

TEST(OutOfMemory, ReadingOneMessageDropsOnlyIt) {
  ServerProcess server(serve);
  server.initialize();
  const std::string uri = "file:///tmp/vorn-test/kept.vorn";
  server.notify("textDocument/didOpen",
                did_open(uri, "# vorn-version: 0.6.0\nmodule M {\n}\n"));
  const json findings = server.next_publish();
  ASSERT_EQ(findings["diagnostics"].size(), 1U);
  const json outline{{"textDocument", {{"uri", uri}}}};
  server.request(1, "textDocument/documentSymbol", outline);
  const std::optional<json> symbols = server.read_message();
  ASSERT_TRUE(symbols && (*symbols)["result"].size() == 1U) << symbols.value_or(json()).dump();

  // Under the limit the body of 1 MiB cannot be held; the body of 40 kB can, and is read in one
  // piece, but not the long number it holds once the library reads it.
  constexpr std::size_t limit = 50'000;
  const std::string text(1 << 20, 'x');
  struct Case {
    std::string body;
    json id;  // null: none to answer
  } cases[] = {
      {json{{"jsonrpc", "2.0"}, {"method", "textDocument/didOpen"},
            {"params", did_open("file:///tmp/vorn-test/huge.vorn", text)}}.dump(),
       nullptr},
      // The id after the text is found in the bytes skipped.
      {R"({"jsonrpc":"2.0","method":"textDocument/hover","params":{"text":")" + text + R"("},"id":"late"})",
       "late"},
      {R"({"jsonrpc":"2.0","id":7,"method":"textDocument/hover","params":{"n":1)" + std::string(40'000, '0') + "}}",
       7},
  };
  int id = 1;
  for (const Case& c : cases) {
    const std::string bytes = frame(c.body);
    const json told = out_of_memory(c.body.size());
    const json answer = error_response(c.id, -32603, "Internal error");
    {
      const AllocationLimit limited(limit);
      server.send_raw(bytes);
      EXPECT_EQ(server.read_message(), told) << c.id;
      if (!c.id.is_null()) {
        EXPECT_EQ(server.read_message(), answer);
      }
    }
    // Nothing else came of it: the next message is the next one answered.
    server.request(++id, "textDocument/documentSymbol", outline);
    EXPECT_EQ(server.read_message(), response(id, (*symbols)["result"])) << c.id;
  }
  server.notify("textDocument/didSave", outline);
  EXPECT_EQ(server.next_publish(), findings);
  server.shut_down();
}

}  // namespace
}  // namespace vorn::test
