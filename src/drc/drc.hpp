// Electrical design-rule checks of one lowered module.
#pragma once

#include <string>
#include <vector>

#include "model/drc_options.hpp"
#include "model/ir_module.hpp"
#include "model/part.hpp"
#include "model/net_node.hpp"
#include "syntax/diagnostic.hpp"

namespace vorn {

// Every finding of the enabled check groups and of the net-usage checks, in check order, less
// those that a "// drc-ignore:" comment of an instance suppresses.
std::vector<SourceDiagnostic> run_drc(const IrModule& module, const std::vector<IrPart>& parts,
                                      const DrcOptions& options);

// False when an instance declared on the finding's line lists the finding's code to ignore.
bool not_ignored(const IrModule& module, const SourceDiagnostic& finding);

// Display texts of the members whose type is Output, in member order.
std::vector<std::string> output_labels(const std::vector<NetNode>& members, const IrModule& module,
                                       const std::vector<IrPart>& parts);

// Orders nodes by their debug texts, byte by byte.
bool debug_text_order(const NetNode& a, const NetNode& b);

}  // namespace vorn
