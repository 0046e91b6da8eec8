// The editor requests that read the stored analysis of a document: completion, hover, go to
// definition, references and the document outline.
#pragma once

#include <optional>
#include <vector>

#include "server/backend.hpp"
#include "server/lsp_server.hpp"
#include "server/protocol.hpp"

namespace vorn {

// Each answers nothing (null) when the document is not stored.
std::optional<std::vector<CompletionItem>> completion(const Backend& backend,
                                                      const TextDocumentPositionParams& params);
std::optional<Hover> hover(const Backend& backend, const TextDocumentPositionParams& params);
// A name without a target sends "vorn/drillDownStatus" first.
std::optional<Location> goto_definition(const Backend& backend,
                                        const TextDocumentPositionParams& params);
std::optional<std::vector<Location>> references(const Backend& backend,
                                                const TextDocumentPositionParams& params);
std::optional<std::vector<LspDocumentSymbol>> document_symbol(const Backend& backend,
                                                              const TextDocumentParams& params);

// An outline can be large: it goes out as text written straight from the records.
EncodedJson encode_answer(std::vector<LspDocumentSymbol>&& symbols);

// Connects the five methods above to `server`.
void register_editor_requests(LspServer& server, Backend& backend);

}  // namespace vorn
