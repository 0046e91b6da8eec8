#include "server/backend.hpp"

#include <algorithm>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "analysis/analysis.hpp"
#include "model/version.hpp"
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

// Parameters small enough to copy for a look at whether they decode.
template <typename Record>
std::optional<Record> decoded(const nlohmann::json& params) {
  try {
    return decode_params<Record>(nlohmann::json(params));
  } catch (const InvalidParams&) {
    return std::nullopt;
  }
}

// Whether the message waiting next replaces or closes the document `uri`, so that an analysis of
// its current text would be published only to be replaced at once.
bool superseded(const Lookahead& lookahead, std::string_view uri) {
  return lookahead.next_is("textDocument/didChange",
                           [uri](const nlohmann::json& next) { return changes_text_of(next, uri); }) ||
         lookahead.next_is("textDocument/didClose", [uri](const nlohmann::json& next) {
           const auto close = decoded<TextDocumentParams>(next);
           return close && close->text_document.uri == uri;
         });
}

// Lets go of a snapshot taken out of the store: the size of its text, 0 for none.
std::size_t freed(DocumentStore::Snapshot state) { return state != nullptr ? state->text.size() : 0; }

// Analyses `text` and stores and publishes what it found; false when the analysis failed.
// Whatever the analysis built besides the stored state is freed on return.
bool analyze_and_publish(Backend& backend, const std::string& uri, std::string text) {
  Analysis analysis;
  try {
    analysis = backend.analyzer(uri, std::move(text), backend.workspace);
  } catch (const std::exception& failure) {
    // Later requests and edits still start from the new text.
    if (document_kind(uri) == DocumentKind::Source) {
      backend.documents.insert_or_replace(uri,
                                          std::make_shared<const DocumentState>(std::move(text)));
    }
    backend.client.send_notification(
        "window/showMessage",
        {{"type", 1}, {"message", "vorn-lsp could not analyse " + uri + ": " + failure.what()}});
    return false;
  }
  // Stored before the publish, so a request that follows the findings sees the state they came
  // from; the snapshot held here keeps the text alive even if the store drops it meanwhile.
  const std::shared_ptr<const DocumentState> state = analysis.state;
  if (state != nullptr) backend.documents.insert_or_replace(uri, std::move(analysis.state));
  publish_diagnostics(backend.client, uri, analysis.findings,
                      state != nullptr ? std::string_view(state->text) : analysis.text);
  return true;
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
      {"serverInfo", {{"name", "vorn-lsp"}, {"version", std::string(toolchain_version)}}},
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
  std::string& uri = params.text_document.uri;
  if (superseded(lookahead, uri)) {
    // Only stored: nothing can read it before the newer message replaces it, but whatever comes
    // after starts from the newest text the editor sent, as it would after an analysis.
    if (document_kind(uri) == DocumentKind::Source) {
      const std::size_t size = params.text->size();
      auto state = std::make_shared<const DocumentState>(std::move(*params.text));
      const std::size_t replaced = freed(documents.insert_or_replace(std::move(uri), std::move(state)));
      memory.replaced(replaced, size);
    }
    return;
  }
  analyze_document(*this, std::move(uri), std::move(*params.text));
}

void Backend::did_save(const TextDocumentParams& params) {
  const std::string& uri = params.text_document.uri;
  std::string text;
  {
    // Not held through the analysis, which lets go of the stored snapshot.
    const DocumentStore::Snapshot stored = documents.find(uri);
    if (stored == nullptr) return;
    text = stored->text;
  }
  analyze_document(*this, uri, std::move(text));
}

void Backend::did_close(const TextDocumentParams& params) {
  const std::string& uri = params.text_document.uri;
  DocumentStore::Snapshot closed = documents.remove(uri);
  workspace.forget_document(uri);
  publish_diagnostics(client, uri, {}, {});
  closed.reset();
  memory.closed();
}

void Backend::did_change_watched_files(const DidChangeWatchedFilesParams& params) {
  // Whatever changed, a kept directory listing or project file may be stale now.
  workspace.forget_folders();
  // Only project and library files change what an analysis finds beyond the document itself.
  reanalysis_pending =
      reanalysis_pending ||
      std::any_of(params.changes.begin(), params.changes.end(), [](const FileEvent& change) {
        const std::string_view extension = path_extension(uri_path(change.uri));
        return ascii_iequals(extension, "vproj") || ascii_iequals(extension, "vlib");
      });
  // A run of batches re-analyses each document once, after the last of them.
  if (!reanalysis_pending ||
      lookahead.next_is("workspace/didChangeWatchedFiles", [](const nlohmann::json& next) {
        return decoded<DidChangeWatchedFilesParams>(next).has_value();
      })) {
    return;
  }
  reanalysis_pending = false;
  std::vector<std::pair<std::string, std::string>> snapshot;
  documents.for_each([&snapshot](const std::string& uri, const DocumentState& state) {
    snapshot.emplace_back(uri, state.text);
  });
  for (auto& [uri, text] : snapshot) analyze_document(*this, std::move(uri), std::move(text));
}

void analyze_document(Backend& backend, std::string uri, std::string text) {
  const std::size_t size = text.size();
  // Handlers run one at a time and every request before this change has been answered, so
  // nothing reads the stored state again: it goes before the new one is built, not on top of it.
  const std::size_t replaced = freed(backend.documents.remove(uri));
  if (analyze_and_publish(backend, uri, std::move(text))) {
    backend.memory.replaced(replaced, size);
  } else {
    backend.memory.failed();
  }
}

void register_handlers(LspServer& server, Backend& backend) {
  backend.lookahead = server.lookahead();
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
  server.on_idle(backend.memory.idle_delay,
                 [&backend] { return backend.memory.idle(MemoryPolicy::Clock::now()); });
}

}  // namespace vorn
