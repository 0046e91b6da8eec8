// Every finding about one source or library text that does not depend on the workspace: version
// header, syntax, feature gate, design model, bundle links, design rules, the empty first module.
#pragma once

#include <string_view>
#include <vector>

#include "model/ir_file.hpp"
#include "model/part.hpp"
#include "syntax/diagnostic.hpp"
#include "syntax/parse_source.hpp"

namespace vorn {

// The findings in publishing order. `imported_parts` are the parts the text's `use` statements
// brought in, in import order; a part of the text shadows an imported one of the same name.
std::vector<SourceDiagnostic> build_diagnostics(std::string_view text, const std::vector<IrPart>& imported_parts);

// The same for a text already parsed: `parsed` must be parse_source(text).
std::vector<SourceDiagnostic> build_diagnostics(std::string_view text, const ParseResult& parsed,
                                                const std::vector<IrPart>& imported_parts);

// The same with the design model already built: `design` must be build_ir(parsed.ast, text), made
// with the text so that it holds the "// drc-ignore:" codes. Only read: the caller may keep it.
std::vector<SourceDiagnostic> build_diagnostics(std::string_view text, const ParseResult& parsed, const IrFile& design,
                                                const std::vector<IrPart>& imported_parts);

}  // namespace vorn
