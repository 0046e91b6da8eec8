/*
 * Converts each finding to a protocol diagnostic against the document's text and sends them all in
 * one notification.
 */
#include "server/diagnostics.hpp"

#include "server/protocol.hpp"

namespace vorn {

void publish_diagnostics(const Client& client, const std::string& uri,
                         const std::vector<SourceDiagnostic>& findings, std::string_view text) {
  std::vector<LspDiagnostic> diagnostics;
  diagnostics.reserve(findings.size());
  for (const SourceDiagnostic& finding : findings) push_lsp_diagnostic(diagnostics, finding, text);
  // An empty list is still sent, clearing the editor's findings for the URI.
  client.send_notification("textDocument/publishDiagnostics",
                           nlohmann::json{{"uri", uri}, {"diagnostics", diagnostics}});
}

}  // namespace vorn
