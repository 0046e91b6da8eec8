/*
 * Answers the editor's position and outline requests from the analysis snapshot stored for a
 * document, turning analysis spans into protocol ranges against the document's text. Each handler
 * looks the URI up in the store and answers null when it is absent. Otherwise it maps the editor's
 * line and character position to a cursor through the snapshot's line table before querying. The
 * snapshot it holds stays valid even if a later change replaces it in the store.
 * register_editor_requests binds the five handlers to the server through serve_query.
 */
#include "server/editor_requests.hpp"

#include <string>
#include <utility>

#include "analysis/hover.hpp"
#include "analysis/references.hpp"

namespace vorn {

namespace {

// Converts a symbol tree recursively, moving names, details and children out of the analysis
// symbol. Every range is computed against the same `text`, so it must be the text the spans were
// taken from.
LspDocumentSymbol to_lsp_symbol(DocumentSymbol&& symbol, std::string_view text) {
  LspDocumentSymbol out{std::move(symbol.name), std::move(symbol.detail), symbol.kind,
                        span_to_range(symbol.span, text), {}};
  out.children.reserve(symbol.children.size());
  for (DocumentSymbol& child : symbol.children) {
    out.children.push_back(to_lsp_symbol(std::move(child), text));
  }
  return out;
}

// Serves `method` with `query`, which takes the parameters as `Record`.
template <typename Record, typename Answer>
void serve_query(LspServer& server, const Backend& backend, std::string method,
                 Answer (*query)(const Backend&, const Record&)) {
  // The lambda keeps a reference to `backend`, so the backend must outlive every request the
  // server dispatches to it.
  server.on_request<Record>(std::move(method),
                            [&backend, query](const Record& params) { return query(backend, params); });
}

}  // namespace

std::optional<std::vector<CompletionItem>> completion(const Backend& backend,
                                                      const TextDocumentPositionParams& params) {
  const DocumentStore::Snapshot state = backend.documents.find(params.text_document.uri);
  if (state == nullptr) return std::nullopt;
  return completion_items(*state, position_to_cursor(state->lines, params.position));
}

std::optional<Hover> hover(const Backend& backend, const TextDocumentPositionParams& params) {
  const DocumentStore::Snapshot state = backend.documents.find(params.text_document.uri);
  if (state == nullptr) return std::nullopt;
  std::optional<std::string> text = hover_text(*state, position_to_cursor(state->lines, params.position));
  if (!text) return std::nullopt;
  return Hover{std::move(*text)};
}

std::optional<Location> goto_definition(const Backend& backend,
                                        const TextDocumentPositionParams& params) {
  const std::string& uri = params.text_document.uri;
  const DocumentStore::Snapshot state = backend.documents.find(uri);
  if (state == nullptr) return std::nullopt;
  DefinitionOutcome outcome = find_definition(*state, position_to_cursor(state->lines, params.position));
  // A definition may lie in another document; its URI and text come with the target. A target
  // without a URI is in the requested document.
  if (auto* target = std::get_if<DefinitionLocation>(&outcome)) {
    return Location{target->uri ? std::move(*target->uri) : uri,
                    span_to_range(target->span, target->text)};
  }
  // A name without a target answers null, but first the editor gets a status notification. It is
  // anchored at the reported span or, without one, at an empty range at the cursor.
  if (auto* status = std::get_if<DrillDownStatus>(&outcome)) {
    const Range range = status->span ? span_to_range(*status->span, state->text)
                                     : Range{params.position, params.position};
    backend.client.send_notification(
        drill_down_status_notification({uri, range, status->level, std::move(status->message)}));
  }
  return std::nullopt;
}

std::optional<std::vector<Location>> references(const Backend& backend,
                                                const TextDocumentPositionParams& params) {
  const std::string& uri = params.text_document.uri;
  const DocumentStore::Snapshot state = backend.documents.find(uri);
  if (state == nullptr) return std::nullopt;
  const std::optional<std::vector<Span>> spans =
      module_references(*state, position_to_cursor(state->lines, params.position));
  if (!spans) return std::nullopt;
  std::vector<Location> locations;
  locations.reserve(spans->size());
  // Every reference is reported in the requested document's URI.
  for (const Span& span : *spans) locations.push_back({uri, span_to_range(span, state->text)});
  return locations;
}

std::optional<std::vector<LspDocumentSymbol>> document_symbol(const Backend& backend,
                                                              const TextDocumentParams& params) {
  const DocumentStore::Snapshot state = backend.documents.find(params.text_document.uri);
  if (state == nullptr) return std::nullopt;
  std::vector<DocumentSymbol> outline = document_symbols(*state);
  std::vector<LspDocumentSymbol> symbols;
  symbols.reserve(outline.size());
  for (DocumentSymbol& symbol : outline) symbols.push_back(to_lsp_symbol(std::move(symbol), state->text));
  return symbols;
}

// Writes the records straight into JSON text rather than building a json value first.
EncodedJson encode_answer(std::vector<LspDocumentSymbol>&& symbols) {
  EncodedJson out;
  write_json(out.text, symbols);
  return out;
}

void register_editor_requests(LspServer& server, Backend& backend) {
  serve_query(server, backend, "textDocument/completion", completion);
  serve_query(server, backend, "textDocument/hover", hover);
  serve_query(server, backend, "textDocument/definition", goto_definition);
  serve_query(server, backend, "textDocument/references", references);
  serve_query(server, backend, "textDocument/documentSymbol", document_symbol);
}

}  // namespace vorn
