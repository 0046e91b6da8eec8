#include "server/backend.hpp"

#include <algorithm>
#include <exception>
#include <memory>
#include <utility>

#include "analysis/analysis.hpp"
#include "server/editor_requests.hpp"
#include "text/ascii.hpp"
#include "text/uri.hpp"

namespace vorn {

namespace {

// Replaces the editor's list of findings for `uri` with `findings` of `text` (no document
// version).
void publish_diagnostics(const Client& client, std::string_view uri,
                         const std::vector<SourceDiagnostic>& findings, std::string_view text) {
  client.send_notification(EncodedJson{publish_diagnostics_message(uri, findings, text)});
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

nlohmann::json Backend::initialize() { return initialize_result(); }

void Backend::initialized() {}

nlohmann::json Backend::shutdown() { return nullptr; }

void Backend::did_open(DidOpenTextDocumentParams params) {
  analyze_document(*this, std::move(params.text_document.uri), std::move(params.text_document.text));
}

void Backend::did_change(DidChangeTextDocumentParams params) {
  if (!params.text) return;
  analyze_document(*this, std::move(params.text_document.uri), std::move(*params.text));
}

void Backend::did_save(const TextDocumentParams& params) {
  const std::string& uri = params.text_document.uri;
  const DocumentStore::Snapshot stored = documents.find(uri);
  if (stored == nullptr) return;
  analyze_document(*this, uri, stored->text);
}

void Backend::did_close(const TextDocumentParams& params) {
  const std::string& uri = params.text_document.uri;
  documents.remove(uri);
  workspace.forget_document(uri);
  publish_diagnostics(client, uri, {}, {});
}

void Backend::did_change_watched_files(const DidChangeWatchedFilesParams& params) {
  // Whatever changed, a kept directory listing or project file may be stale now.
  workspace.forget_folders();
  // Only project and library files change what an analysis finds beyond the document itself.
  const bool relevant =
      std::any_of(params.changes.begin(), params.changes.end(), [](const FileEvent& change) {
        const std::string_view extension = path_extension(uri_path(change.uri));
        return ascii_iequals(extension, "vproj") || ascii_iequals(extension, "vlib");
      });
  if (!relevant) return;
  std::vector<std::pair<std::string, std::string>> snapshot;
  documents.for_each([&snapshot](const std::string& uri, const DocumentState& state) {
    snapshot.emplace_back(uri, state.text);
  });
  for (auto& [uri, text] : snapshot) analyze_document(*this, std::move(uri), std::move(text));
}

void analyze_document(Backend& backend, std::string uri, std::string text) {
  Analysis analysis;
  try {
    // A copy: when the analysis fails, later requests and edits still start from the new text.
    analysis = backend.analyzer(uri, text, backend.workspace);
  } catch (const std::exception& failure) {
    if (document_kind(uri) == DocumentKind::Source) {
      backend.documents.insert_or_replace(uri, std::make_shared<const DocumentState>(std::move(text)));
    }
    backend.client.send_notification(
        "window/showMessage",
        {{"type", 1}, {"message", "vorn-lsp could not analyse " + uri + ": " + failure.what()}});
    return;
  }
  // Stored before the publish, so a request that follows the findings sees the state they came
  // from; the snapshot held here keeps the text alive even if the store drops it meanwhile.
  const std::shared_ptr<const DocumentState> state = analysis.state;
  if (state != nullptr) backend.documents.insert_or_replace(uri, std::move(analysis.state));
  publish_diagnostics(backend.client, uri, analysis.findings,
                      state != nullptr ? std::string_view(state->text) : analysis.text);
}

void register_handlers(LspServer& server, Backend& backend) {
  server.on_request("initialize", [&backend](nlohmann::json) { return backend.initialize(); });
  server.on_request("shutdown", [&backend](nlohmann::json) { return backend.shutdown(); },
                    LspServer::Params::None);
  server.on_notification("initialized", [&backend](nlohmann::json) { backend.initialized(); });
  server.on_notification<DidOpenTextDocumentParams>(
      "textDocument/didOpen",
      [&backend](DidOpenTextDocumentParams params) { backend.did_open(std::move(params)); });
  server.on_notification<DidChangeTextDocumentParams>(
      "textDocument/didChange",
      [&backend](DidChangeTextDocumentParams params) { backend.did_change(std::move(params)); });
  server.on_notification<TextDocumentParams>(
      "textDocument/didSave", [&backend](const TextDocumentParams& params) { backend.did_save(params); });
  server.on_notification<TextDocumentParams>(
      "textDocument/didClose", [&backend](const TextDocumentParams& params) { backend.did_close(params); });
  server.on_notification<DidChangeWatchedFilesParams>(
      "workspace/didChangeWatchedFiles",
      [&backend](const DidChangeWatchedFilesParams& params) { backend.did_change_watched_files(params); });
  register_editor_requests(server, backend);
}

}  // namespace vorn
