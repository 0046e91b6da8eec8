// The server object shared by every protocol handler, and the handlers of the life-cycle and
// document synchronisation methods.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "server/document_store.hpp"
#include "server/lsp_server.hpp"
#include "server/lsp_types.hpp"

namespace vorn {

struct Backend {
  explicit Backend(Client client_handle) : client(std::move(client_handle)) {}

  Client client;
  DocumentStore documents;

  nlohmann::json initialize(const nlohmann::json& params);
  void initialized(const nlohmann::json& params);
  nlohmann::json shutdown();
  void did_open(nlohmann::json params);
  void did_change(nlohmann::json params);
  void did_save(const nlohmann::json& params);
  void did_close(const nlohmann::json& params);
  void did_change_watched_files(const nlohmann::json& params);
};

// The fixed answer to "initialize".
nlohmann::json initialize_result();

// Analyses one document, stores the state of a source or library document, and publishes its
// findings in one notification.
void analyze_document(Backend& backend, std::string uri, std::string text);

// The findings of a source or library text, and its syntax tree for the store.
struct SourceAnalysis {
  AstFile ast;
  std::vector<LspDiagnostic> diagnostics;
};
SourceAnalysis analyze_source_text(std::string_view text);

// Connects every method this server serves to its handler.
void register_handlers(LspServer& server, Backend& backend);

// Serves the editor over standard input and output until "exit", the end of input or a closed
// output; false when serving could not start.
bool serve_main();

// The process entry; returns the exit status.
int run_main();

}  // namespace vorn
