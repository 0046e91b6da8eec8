#include "server/editor_requests.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "analysis/completion.hpp"
#include "analysis/definition.hpp"
#include "analysis/hover.hpp"
#include "analysis/references.hpp"
#include "analysis/symbols.hpp"
#include "server/protocol.hpp"

namespace vorn {

namespace {

// A missing member or a wrong type throws, which the framework answers with "Invalid params".
struct DocumentPosition {
  std::string uri;
  std::uint32_t line = 0;
  std::uint32_t character = 0;
};

const std::string& document_uri(const nlohmann::json& params) {
  return params.at("textDocument").at("uri").get_ref<const std::string&>();
}

// A position member must be a JSON integer that fits 32 unsigned bits; a cast would read
// 4294967301 as 5 and -1 as 4294967295.
std::uint32_t position_member(const nlohmann::json& position, const char* name) {
  const nlohmann::json& value = position.at(name);
  if (!value.is_number_unsigned() || value.get<std::uint64_t>() > UINT32_MAX) {
    throw InvalidParams(std::string("position ") + name + " is not a 32-bit unsigned integer");
  }
  return static_cast<std::uint32_t>(value.get<std::uint64_t>());
}

DocumentPosition document_position(const nlohmann::json& params) {
  const nlohmann::json& position = params.at("position");
  return {document_uri(params), position_member(position, "line"),
          position_member(position, "character")};
}

nlohmann::json symbol_json(const DocumentSymbol& symbol, std::string_view text) {
  const Range range = span_to_range(symbol.span, text);
  nlohmann::json out{{"name", symbol.name},
                     {"detail", symbol.detail},
                     {"kind", static_cast<int>(symbol.kind)},
                     {"range", range},
                     {"selectionRange", range}};
  if (!symbol.children.empty()) {
    nlohmann::json children = nlohmann::json::array();
    for (const DocumentSymbol& child : symbol.children) children.push_back(symbol_json(child, text));
    out["children"] = std::move(children);
  }
  return out;
}

}  // namespace

nlohmann::json completion(const Backend& backend, const nlohmann::json& params) {
  const DocumentPosition at = document_position(params);
  const DocumentStore::Snapshot state = backend.documents.find(at.uri);
  if (state == nullptr) return nullptr;
  nlohmann::json items = nlohmann::json::array();
  for (const CompletionItem& item :
       completion_items(state->text, at.line, at.character, state->ir_parts,
                        state->imported_parts, state->ir_modules)) {
    items.push_back({{"label", item.label},
                     {"kind", static_cast<int>(item.kind)},
                     {"detail", item.detail}});
  }
  return items;
}

nlohmann::json hover(const Backend& backend, const nlohmann::json& params) {
  const DocumentPosition at = document_position(params);
  const DocumentStore::Snapshot state = backend.documents.find(at.uri);
  if (state == nullptr) return nullptr;
  std::optional<std::string> text =
      hover_text(state->text, at.line, at.character, state->ir_parts, state->ir_modules);
  if (!text) return nullptr;
  return {{"contents", {{"kind", "markdown"}, {"value", std::move(*text)}}}};
}

nlohmann::json goto_definition(const Backend& backend, const nlohmann::json& params) {
  const DocumentPosition at = document_position(params);
  const DocumentStore::Snapshot state = backend.documents.find(at.uri);
  if (state == nullptr) return nullptr;
  DefinitionOutcome outcome = find_definition(*state, at.uri, at.line, at.character);
  if (auto* target = std::get_if<DefinitionLocation>(&outcome)) {
    return {{"uri", std::move(target->uri)}, {"range", span_to_range(target->span, target->text)}};
  }
  if (auto* status = std::get_if<DrillDownStatus>(&outcome)) {
    const Position cursor{at.line, at.character};
    const Range range = status->span ? span_to_range(*status->span, state->text) : Range{cursor, cursor};
    backend.client.send_notification(drill_down_status_notification(
        {at.uri, range, status->level, std::move(status->message)}));
  }
  return nullptr;
}

nlohmann::json references(const Backend& backend, const nlohmann::json& params) {
  const DocumentPosition at = document_position(params);
  const DocumentStore::Snapshot state = backend.documents.find(at.uri);
  if (state == nullptr) return nullptr;
  const std::optional<std::vector<Span>> spans =
      module_references(state->text, at.line, at.character, state->ast);
  if (!spans) return nullptr;
  nlohmann::json locations = nlohmann::json::array();
  for (const Span& span : *spans) {
    locations.push_back({{"uri", at.uri}, {"range", span_to_range(span, state->text)}});
  }
  return locations;
}

nlohmann::json document_symbol(const Backend& backend, const nlohmann::json& params) {
  const DocumentStore::Snapshot state = backend.documents.find(document_uri(params));
  if (state == nullptr) return nullptr;
  nlohmann::json symbols = nlohmann::json::array();
  for (const DocumentSymbol& symbol : document_symbols(state->ast)) {
    symbols.push_back(symbol_json(symbol, state->text));
  }
  return symbols;
}

void register_editor_requests(LspServer& server, Backend& backend) {
  server.on_request("textDocument/completion",
                    [&backend](nlohmann::json params) { return completion(backend, params); });
  server.on_request("textDocument/hover",
                    [&backend](nlohmann::json params) { return hover(backend, params); });
  server.on_request("textDocument/definition",
                    [&backend](nlohmann::json params) { return goto_definition(backend, params); });
  server.on_request("textDocument/references",
                    [&backend](nlohmann::json params) { return references(backend, params); });
  server.on_request("textDocument/documentSymbol", [&backend](nlohmann::json params) {
    return document_symbol(backend, params);
  });
}

}  // namespace vorn
