#include "model/build_ir.hpp"

#include <set>
#include <string>
#include <utility>

#include "model/lower_module.hpp"
#include "model/lower_part.hpp"
#include "model/pin_aliases.hpp"

namespace vorn {

IrFile build_ir(const AstFile& file, std::string_view source) {
  IrFile ir;
  ir.parts.reserve(file.parts.size());
  for (const PartDef& part : file.parts) ir.parts.push_back(lower_part(part, ir.diagnostics));

  // Module lowering tells bundle-typed ports from electrical ones by these names.
  std::set<std::string> bundle_names;
  for (const BundleDef& bundle : file.bundles) bundle_names.insert(bundle.name);

  LoweringBudget budget;
  ir.modules.reserve(file.modules.size());
  for (const ModuleDef& module : file.modules) {
    auto [lowered, diagnostics] = lower_module(module, source, bundle_names, ir.parts, budget);
    ir.modules.push_back(std::move(lowered));
    for (SourceDiagnostic& diagnostic : diagnostics) ir.diagnostics.push_back(std::move(diagnostic));
  }

  // Last, on the finished connections of each module.
  for (IrModule& module : ir.modules) resolve_module_pin_aliases(module);
  return ir;
}

}  // namespace vorn
