// The server object shared by every protocol handler, and the handlers of the life-cycle and
// document synchronisation methods.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "server/document_store.hpp"
#include "server/lsp_server.hpp"
#include "workspace/workspace.hpp"

namespace vorn {

struct Backend {
  Backend(Client client_handle, Workspace& workspace_ref)
      : client(std::move(client_handle)), workspace(workspace_ref) {}

  Client client;
  DocumentStore documents;
  Workspace& workspace;  // everything the analyses read beyond the documents' texts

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

// Connects every method this server serves to its handler.
void register_handlers(LspServer& server, Backend& backend);

}  // namespace vorn
