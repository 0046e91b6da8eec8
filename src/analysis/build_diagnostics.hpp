// Every finding about one source or library text that does not depend on the workspace: version
// header, syntax, feature gate, design model, bundle links, design rules, the empty first module.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "analysis/version_check.hpp"
#include "model/ir_file.hpp"
#include "model/part.hpp"
#include "syntax/diagnostic.hpp"
#include "syntax/parse_source.hpp"

namespace vorn {

// What the findings read of the syntax tree beyond the model and the parse findings: the version
// header and, when it declares a version, the gate on the features the tree uses.
struct HeaderFindings {
  VersionHeader header;
  std::optional<SourceDiagnostic> features;  // "E_VERSION_003"
};
HeaderFindings header_findings(std::string_view text, const AstFile& ast);

// The findings in publishing order: `head` must be header_findings(text, parsed.ast) taken while
// the tree still had its connections (or the "==" links LowerAsParsed keeps), `design` the model of
// build_ir(parsed.ast, text) or of LowerAsParsed::build, made with the text so that it holds the
// "// drc-ignore:" codes. `imported_parts` are the parts the text's `use` statements brought in, in
// import order; a part of the text shadows an imported one of the same name. The model's
// connections and bundle connections are freed once the bundle link checks and the rule check
// have read them; the rest of `design` stays as built.
std::vector<SourceDiagnostic> build_diagnostics(const HeaderFindings& head, const ParseResult& parsed, IrFile& design,
                                                const std::vector<IrPart>& imported_parts);

}  // namespace vorn
