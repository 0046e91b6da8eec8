#include "server/backend.hpp"

#include <utility>

#include "analysis/analysis.hpp"
#include "server/diagnostics.hpp"
#include "server/editor_requests.hpp"
#include "text/ascii.hpp"
#include "text/uri.hpp"

namespace vorn {

namespace {

// Parameters are read only where a handler needs them; a missing member or a wrong type throws a
// nlohmann::json exception, which the framework turns into "Invalid params" or a dropped
// notification.
const std::string& text_document_uri(const nlohmann::json& params) {
  return params.at("textDocument").at("uri").get_ref<const std::string&>();
}

std::string take_string(nlohmann::json& value) {
  return std::move(value.get_ref<std::string&>());
}

}  // namespace

nlohmann::json initialize_result() {
  return nlohmann::json{
      {"capabilities",
       {{"textDocumentSync", 1},
        {"hoverProvider", true},
        {"completionProvider", {{"triggerCharacters", {":", "."}}}},
        {"definitionProvider", true},
        {"referencesProvider", true},
        {"documentSymbolProvider", true}}},
      {"serverInfo", {{"name", "vorn-lsp"}, {"version", "0.6.0"}}},
  };
}

nlohmann::json Backend::initialize(const nlohmann::json&) { return initialize_result(); }

void Backend::initialized(const nlohmann::json&) {}

nlohmann::json Backend::shutdown() { return nullptr; }

void Backend::did_open(nlohmann::json params) {
  nlohmann::json& document = params.at("textDocument");
  std::string uri = take_string(document.at("uri"));
  std::string text = take_string(document.at("text"));
  analyze_document(*this, std::move(uri), std::move(text));
}

void Backend::did_change(nlohmann::json params) {
  std::string uri = text_document_uri(params);
  auto& changes = params.at("contentChanges").get_ref<nlohmann::json::array_t&>();
  if (changes.empty()) return;
  // Full synchronisation: the first change carries the whole text, whatever else it says.
  std::string text = take_string(changes.front().at("text"));
  analyze_document(*this, std::move(uri), std::move(text));
}

void Backend::did_save(const nlohmann::json& params) {
  const std::string& uri = text_document_uri(params);
  const DocumentStore::Snapshot stored = documents.find(uri);
  if (stored == nullptr) return;
  analyze_document(*this, uri, stored->text);
}

void Backend::did_close(const nlohmann::json& params) {
  const std::string& uri = text_document_uri(params);
  documents.remove(uri);
  workspace.forget_document(uri);
  publish_diagnostics(client, uri, {}, {});
}

void Backend::did_change_watched_files(const nlohmann::json& params) {
  // Whatever changed, a kept directory listing or project file may be stale now.
  workspace.forget_folders();
  // Only project and library files change what an analysis finds beyond the document itself.
  bool relevant = false;
  const auto& changes = params.at("changes").get_ref<const nlohmann::json::array_t&>();
  for (const nlohmann::json& change : changes) {
    const std::string& uri = change.at("uri").get_ref<const std::string&>();
    const std::string_view extension = path_extension(uri_path(uri));
    if (ascii_iequals(extension, "vproj") || ascii_iequals(extension, "vlib")) {
      relevant = true;
      break;
    }
  }
  if (!relevant) return;
  std::vector<std::pair<std::string, std::string>> snapshot;
  documents.for_each([&snapshot](const std::string& uri, const DocumentState& state) {
    snapshot.emplace_back(uri, state.text);
  });
  for (auto& [uri, text] : snapshot) analyze_document(*this, std::move(uri), std::move(text));
}

void analyze_document(Backend& backend, std::string uri, std::string text) {
  Analysis analysis = analyze(uri, std::move(text), backend.workspace);
  // Stored before the publish, so a request that follows the findings sees the state they came
  // from; the snapshot held here keeps the text alive even if the store drops it meanwhile.
  const std::shared_ptr<const DocumentState> state = analysis.state;
  if (state != nullptr) backend.documents.insert_or_replace(uri, std::move(analysis.state));
  publish_diagnostics(backend.client, uri, analysis.findings,
                      state != nullptr ? std::string_view(state->text) : analysis.text);
}

void register_handlers(LspServer& server, Backend& backend) {
  using Params = LspServer::Params;
  server.on_request("initialize", [&backend](nlohmann::json params) {
    return backend.initialize(params);
  });
  server.on_request("shutdown", [&backend](nlohmann::json) { return backend.shutdown(); },
                    Params::None);
  server.on_notification("initialized",
                         [&backend](nlohmann::json params) { backend.initialized(params); });
  server.on_notification("textDocument/didOpen", [&backend](nlohmann::json params) {
    backend.did_open(std::move(params));
  });
  server.on_notification("textDocument/didChange", [&backend](nlohmann::json params) {
    backend.did_change(std::move(params));
  });
  server.on_notification("textDocument/didSave",
                         [&backend](nlohmann::json params) { backend.did_save(params); });
  server.on_notification("textDocument/didClose",
                         [&backend](nlohmann::json params) { backend.did_close(params); });
  server.on_notification("workspace/didChangeWatchedFiles", [&backend](nlohmann::json params) {
    backend.did_change_watched_files(params);
  });
  register_editor_requests(server, backend);
}

}  // namespace vorn
