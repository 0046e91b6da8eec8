// The server object shared by every protocol handler, and the handlers of the life-cycle and
// document synchronisation methods.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "analysis/analysis.hpp"
#include "server/document_store.hpp"
#include "server/lsp_server.hpp"
#include "server/memory_policy.hpp"
#include "server/protocol.hpp"
#include "workspace/workspace.hpp"

namespace vorn {

struct Backend {
  Backend(Client client_handle, Workspace& workspace_ref)
      : client(std::move(client_handle)), workspace(workspace_ref) {}

  Client client;
  Lookahead lookahead;  // what waits after the message being handled (set by register_handlers)
  DocumentStore documents;
  Workspace& workspace;  // everything the analyses read beyond the documents' texts
  // What analyses a document; tests put a failing one here. It leaves `text` as it was when it
  // throws.
  Analysis (*analyzer)(std::string_view uri, std::string&& text, const Workspace& workspace) =
      analyze;
  // When the memory the handlers free goes back to the system (tests count its trims).
  MemoryPolicy memory;

  // The parameters of "initialize" and "initialized" are not read.
  nlohmann::json initialize();
  void initialized();
  nlohmann::json shutdown();
  void did_open(DidOpenTextDocumentParams params);
  void did_change(DidChangeTextDocumentParams params);
  void did_save(const TextDocumentParams& params);
  void did_close(const TextDocumentParams& params);
  void did_change_watched_files(const DidChangeWatchedFilesParams& params);

  // A batch of watched files that changed project or library files, whose re-analysis waits for
  // the batch right behind it.
  bool reanalysis_pending = false;
};

// The fixed answer to "initialize".
nlohmann::json initialize_result();

// Analyses one document, stores the state of a source or library document, and publishes its
// findings in one notification; the state stored before is freed before the analysis starts. When
// the analysis fails, a source or library document is stored with its text alone, nothing is
// published, and the user is told in a "window/showMessage".
void analyze_document(Backend& backend, std::string uri, std::string text);

// Connects every method this server serves to its handler.
void register_handlers(LspServer& server, Backend& backend);

}  // namespace vorn
