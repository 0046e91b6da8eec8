// The editor requests that read the stored analysis of a document: completion, hover, go to
// definition, references and the document outline.
#pragma once

#include <nlohmann/json.hpp>

#include "server/backend.hpp"
#include "server/lsp_server.hpp"

namespace vorn {

// Each answers null when the document is not stored.
nlohmann::json completion(const Backend& backend, const nlohmann::json& params);
nlohmann::json hover(const Backend& backend, const nlohmann::json& params);
// Answers null or one location; a name without a target sends "vorn/drillDownStatus" first.
nlohmann::json goto_definition(const Backend& backend, const nlohmann::json& params);
nlohmann::json references(const Backend& backend, const nlohmann::json& params);
nlohmann::json document_symbol(const Backend& backend, const nlohmann::json& params);

// Connects the five methods above to `server`.
void register_editor_requests(LspServer& server, Backend& backend);

}  // namespace vorn
