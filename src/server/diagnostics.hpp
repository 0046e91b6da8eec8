// Publication of findings: converted to protocol diagnostics only when they are sent.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "server/lsp_server.hpp"
#include "syntax/diagnostic.hpp"

namespace vorn {

// Replaces the editor's list of findings for `uri` with `findings` of `text` (no document
// version).
void publish_diagnostics(const Client& client, const std::string& uri,
                         const std::vector<SourceDiagnostic>& findings, std::string_view text);

}  // namespace vorn
