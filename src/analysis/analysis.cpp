#include "analysis/analysis.hpp"

#include <utility>

#include "syntax/parse_source.hpp"
#include "text/ascii.hpp"
#include "text/uri.hpp"

namespace vorn {

DocumentKind document_kind(std::string_view uri) {
  const std::string_view extension = path_extension(uri_path(uri));
  if (ascii_iequals(extension, "vorn") || ascii_iequals(extension, "vlib")) {
    return DocumentKind::Source;
  }
  if (ascii_iequals(extension, "vstyle")) return DocumentKind::Stylesheet;
  return DocumentKind::Other;
}

Analysis analyze(std::string_view uri, std::string text) {
  Analysis analysis;
  if (document_kind(uri) != DocumentKind::Source) return analysis;
  auto state = std::make_shared<DocumentState>(std::move(text));
  ParseResult parsed = parse_source(state->text);
  state->ast = std::move(parsed.ast);
  analysis.findings = std::move(parsed.diagnostics);
  analysis.state = std::move(state);
  return analysis;
}

}  // namespace vorn
