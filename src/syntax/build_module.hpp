// The syntax tree of one module declaration.
#pragma once

#include <vector>

#include "grammar/grammar.hpp"
#include "syntax/ast.hpp"
#include "syntax/diagnostic.hpp"
#include "syntax/span.hpp"

namespace vorn {

// Builds a `module_def` node; the findings of its blocks are appended to `diagnostics` in block
// order. Never fails: missing pieces take their defaults.
ModuleDef build_module(ParseNode node, const LineIndex& lines, std::vector<SourceDiagnostic>& diagnostics);

}  // namespace vorn
