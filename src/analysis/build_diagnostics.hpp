// Every finding about one source or library text that does not depend on the workspace: version
// header, syntax, feature gate, design model, bundle links, design rules, the empty first module.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "analysis/version_check.hpp"
#include "model/ir_file.hpp"
#include "model/ir_module.hpp"
#include "model/part.hpp"
#include "syntax/ast.hpp"
#include "syntax/diagnostic.hpp"

namespace vorn {

// The findings of a text's version header and, when it declares a version, of the gate on the
// features its syntax tree uses; the gate reads the tree's statements, so it comes before they go.
struct HeaderFindings {
  VersionHeader header;
  std::optional<SourceDiagnostic> features;  // "E_VERSION_003"
};
HeaderFindings header_findings(std::string_view text, const AstFile& ast);

// The findings in publishing order of a text whose syntax tree is `ast`: `head` must be
// header_findings(text, ast), `parse_findings` the findings of its parse and `bundles` the tree's
// bundle definitions; `design` the model of build_ir(ast, text), made with the text so that it
// holds the "// drc-ignore:" codes, or of its releasing form with `drop_unread_connections`.
// `imported_parts` are the parts the text's `use` statements brought in, in import order; a part of
// the text shadows an imported one of the same name. Of `design` only the first module's
// connections change: they become the ones the rule check sees, rewritten by the bundle link
// checks.
std::vector<SourceDiagnostic> build_diagnostics(const HeaderFindings& head,
                                                const std::vector<SourceDiagnostic>& parse_findings,
                                                const std::vector<BundleDef>& bundles,
                                                IrFile& design,
                                                const std::vector<IrPart>& imported_parts);

// Lets go of the connections of `module`, the model's module at `index`, that build_diagnostics
// does not read: it reads all of the first module's (the rule check walks them), of the others
// those the bundle checks read, and no bundle connections. The findings stay the same.
void drop_unread_connections(IrModule& module, std::size_t index);

}  // namespace vorn
