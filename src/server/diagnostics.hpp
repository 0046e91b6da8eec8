// Conversion of findings into protocol diagnostics, and their publication.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "server/lsp_server.hpp"
#include "server/lsp_types.hpp"
#include "syntax/diagnostic.hpp"

namespace vorn {

// The start comes from the span's line and column; only the width comes from its offsets, counted
// in characters and kept on the start line. Never fails, whatever text the span belongs to.
Range span_to_range(const Span& span, std::string_view text);

LspDiagnostic to_lsp_diagnostic(const SourceDiagnostic& finding, std::string_view text);

void push_lsp_diagnostic(std::vector<LspDiagnostic>& out, const SourceDiagnostic& finding,
                         std::string_view text);

// Replaces the editor's list of findings for `uri` with `diagnostics` (no document version).
void publish_diagnostics(const Client& client, const std::string& uri,
                         const std::vector<LspDiagnostic>& diagnostics);

}  // namespace vorn
