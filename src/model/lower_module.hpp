// Lowering of one module declaration.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/ir_module.hpp"
#include "model/ir_note.hpp"
#include "model/lowering_budget.hpp"
#include "model/net_node.hpp"
#include "model/part.hpp"
#include "syntax/ast.hpp"
#include "syntax/diagnostic.hpp"

namespace vorn {

// What a module's connection statements lower to: its connections, its bundle connections, the
// inline notes of its statements, and the findings of each. Made on its own so that a caller can
// lower the statements as soon as the module is parsed and need not keep them until the rest of
// the file is.
struct LoweredStatements {
  std::vector<IrConnection> connections;
  std::vector<IrConnection> bundle_connections;
  std::vector<IrNote> notes;
  std::vector<SourceDiagnostic> connection_findings;
  std::vector<SourceDiagnostic> flow_findings;  // flow nodes named in a connection statement
  std::vector<SourceDiagnostic> note_findings;
  std::vector<SourceDiagnostic> bundle_findings;
};

// The statements of `module`; `budget` takes the endpoints of both kinds of statements, in the
// order `lower_module` takes them (no other step counts endpoints).
LoweredStatements lower_statements(const ModuleDef& module, LoweringBudget& budget);

// `source` is the module's file text, read only for "// drc-ignore:" comments (empty: none are
// read); `bundle_names` are the bundles of the file; `parts` all parts of the file; `budget` what
// the file's earlier modules have generated.
std::pair<IrModule, std::vector<SourceDiagnostic>> lower_module(const ModuleDef& module, std::string_view source,
                                                                const std::set<std::string>& bundle_names,
                                                                const std::vector<IrPart>& parts,
                                                                LoweringBudget& budget);

// The same with `lower_statements(module, budget)` made beforehand: the module's statements are
// not read, and its findings take their places among the module's.
std::pair<IrModule, std::vector<SourceDiagnostic>> lower_module(const ModuleDef& module, std::string_view source,
                                                                const std::set<std::string>& bundle_names,
                                                                const std::vector<IrPart>& parts,
                                                                LoweringBudget& budget,
                                                                LoweredStatements statements);

}  // namespace vorn
