/*
 * Parses a text and turns each parse diagnostic into a protocol diagnostic against that same text,
 * keeping the syntax tree alongside.
 */
#include "server/backend.hpp"
#include "server/diagnostics.hpp"
#include "syntax/parse_source.hpp"

namespace vorn {

SourceAnalysis analyze_source_text(std::string_view text) {
  ParseResult parsed = parse_source(text);
  SourceAnalysis analysis{std::move(parsed.ast), {}};
  analysis.diagnostics.reserve(parsed.diagnostics.size());
  for (const SourceDiagnostic& finding : parsed.diagnostics) {
    push_lsp_diagnostic(analysis.diagnostics, finding, text);
  }
  return analysis;
}

}  // namespace vorn
