// Feeds a document, in process, to the whole server: it is opened, asked about and changed, so
// every input reaches the parser, the design model, the bundle and version checks and, when they
// find no error, the design rule check. Every request must be answered, and never with an error;
// every analysis must publish exactly once.
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "server/backend.hpp"
#include "server/lsp_server.hpp"
#include "workspace/file_system.hpp"
#include "workspace/workspace.hpp"
#include "server_io.hpp"

namespace {

using nlohmann::json;
using vorn::fuzz::fail;

std::string frame(const json& message) {
  // Text that is not UTF-8 is replaced, as the transport would on the way in.
  const std::string body = message.dump(-1, ' ', false, json::error_handler_t::replace);
  return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

json request(int id, std::string_view method, json params) {
  return json{{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", std::move(params)}};
}

json notification(std::string_view method, json params) {
  return json{{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The grammar's seeds carry no version header, and without one every text has an error and
  // the design rule check never runs.
  std::string text(reinterpret_cast<const char*>(data), size);
  if (!text.starts_with("# vorn-version:")) text.insert(0, "# vorn-version: 0.6.0\n");
  // Not a file URI: no project lookup and no disk access, but every check of the text itself.
  const std::string uri = "untitled:fuzz.vorn";
  const json document{{"uri", uri}};
  const json position{{"line", size % 7}, {"character", (size / 7) % 40}};
  const std::string half = text.substr(0, text.size() / 2);
  const json at{{"textDocument", document}, {"position", position}};

  std::string input = frame(request(1, "initialize", json::object()));
  input += frame(notification("initialized", json::object()));
  input += frame(notification("textDocument/didOpen",
                              {{"textDocument", {{"uri", uri}, {"languageId", "vorn"}, {"version", 1}, {"text", text}}}}));
  input += frame(request(2, "textDocument/hover", at));
  input += frame(request(3, "textDocument/completion", at));
  input += frame(request(4, "textDocument/definition", at));
  json references = at;
  references["context"] = {{"includeDeclaration", true}};
  input += frame(request(5, "textDocument/references", references));
  input += frame(request(6, "textDocument/documentSymbol", {{"textDocument", document}}));
  // The text cut in half: a second analysis over an edit that most likely breaks it.
  input += frame(notification("textDocument/didChange",
                              {{"textDocument", {{"uri", uri}, {"version", 2}}},
                               {"contentChanges", {{{"text", half}}}}}));
  input += frame(request(7, "textDocument/documentSymbol", {{"textDocument", document}}));
  input += frame(request(8, "shutdown", nullptr));
  input += frame(notification("exit", nullptr));

  const int in = vorn::fuzz::file_with(input);
  const int out = vorn::fuzz::file_with("");
  {
    vorn::LspServer server(in, out);
    // The URI is no file, so nothing is read from the disk and no built-in library is extracted.
    vorn::Workspace workspace(std::make_unique<vorn::DiskFileSystem>(), {}, {});
    vorn::Backend backend(server.client(), workspace);
    vorn::register_handlers(server, backend);
    if (server.serve() != vorn::LspServer::Outcome::Finished) fail("no reader");
  }
  const std::string written = vorn::fuzz::contents(out);
  ::close(in);
  ::close(out);

  int publishes = 0;
  int next_id = 1;
  for (const json& message : vorn::fuzz::messages(written)) {
    if (message.contains("method")) {
      if (message["method"] == "textDocument/publishDiagnostics") ++publishes;
      continue;
    }
    if (message.value("id", 0) != next_id || !message.contains("result")) fail("wrong answer", message.dump());
    ++next_id;
  }
  if (next_id != 9) fail("a request was not answered", written);
  if (publishes != 2) fail("an analysis did not publish once", written);
  return 0;
}
