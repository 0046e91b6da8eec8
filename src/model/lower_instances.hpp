// Module parameters in scope of instance assignments, and the lowering of part and module
// instances.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "model/drc_ignore.hpp"
#include "model/ir_instance.hpp"
#include "model/typed_value.hpp"
#include "syntax/ast.hpp"
#include "syntax/diagnostic.hpp"

namespace vorn {

// Every parameter with a default, by name, with the default's value; a later parameter of the
// same name wins.
ParamValues module_param_values(const std::vector<IrParam>& params);

// One instance. Assignments are evaluated against `values`; one that fails is left out and its
// finding appended to `diagnostics`. The drc-ignore codes come from `drc_ignore`.
IrInstance lower_instance(const InstanceDef& instance, const ParamValues& values,
                          DrcIgnoreScanner& drc_ignore, std::vector<SourceDiagnostic>& diagnostics);

// Every instance in order. `source` is the file text for the "// drc-ignore:" scan (empty: no
// scan); `module_span` lets the scan start at the module instead of the top of the text.
std::vector<IrInstance> lower_instances(const std::vector<InstanceDef>& instances,
                                        const ParamValues& values, std::string_view source,
                                        const std::optional<Span>& module_span,
                                        std::vector<SourceDiagnostic>& diagnostics);

}  // namespace vorn
