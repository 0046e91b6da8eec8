// The findings of a text from whichever step of the analysis a test starts at: the text alone, its
// parse, or its parse and model.
#pragma once

#include <string_view>
#include <vector>

#include "analysis/build_diagnostics.hpp"
#include "model/build_ir.hpp"
#include "model/ir_file.hpp"
#include "model/part.hpp"
#include "syntax/diagnostic.hpp"
#include "syntax/parse_source.hpp"

namespace vorn::test {

// `parsed` must be parse_source(text) and `design` build_ir(parsed.ast, text); both are only read.
inline std::vector<SourceDiagnostic> build_diagnostics(std::string_view text, const ParseResult& parsed,
                                                       const IrFile& design,
                                                       const std::vector<IrPart>& imported_parts) {
  IrFile checked = design;
  return vorn::build_diagnostics(header_findings(text, parsed.ast), parsed.diagnostics,
                                 parsed.ast.bundles, checked, imported_parts);
}

inline std::vector<SourceDiagnostic> build_diagnostics(std::string_view text, const ParseResult& parsed,
                                                       const std::vector<IrPart>& imported_parts) {
  IrFile design = build_ir(parsed.ast, text);
  return vorn::build_diagnostics(header_findings(text, parsed.ast), parsed.diagnostics,
                                 parsed.ast.bundles, design, imported_parts);
}

inline std::vector<SourceDiagnostic> build_diagnostics(std::string_view text,
                                                       const std::vector<IrPart>& imported_parts) {
  return build_diagnostics(text, parse_source(text), imported_parts);
}

}  // namespace vorn::test
