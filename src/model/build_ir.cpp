#include "model/build_ir.hpp"

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "model/lower_module.hpp"
#include "model/lower_part.hpp"
#include "model/lowering_budget.hpp"
#include "model/pin_aliases.hpp"
#include "text/vector_append.hpp"

namespace vorn {

namespace {

// Lowers `file`; with `spent` (then `file` itself) each module's statements are freed as they are
// lowered and the module is shown to `lowered`.
IrFile lower_file(const AstFile& file, std::string_view source, AstFile* spent,
                  const ModuleLowered* lowered) {
  IrFile ir;
  ir.parts.reserve(file.parts.size());
  for (const PartDef& part : file.parts) ir.parts.push_back(lower_part(part, ir.diagnostics));

  // Module lowering tells bundle-typed ports from electrical ones by these names.
  std::set<std::string> bundle_names;
  for (const BundleDef& bundle : file.bundles) bundle_names.insert(bundle.name);

  LoweringBudget budget;
  ir.modules.reserve(file.modules.size());
  for (std::size_t index = 0; index < file.modules.size(); ++index) {
    auto [module, diagnostics] =
        spent != nullptr
            ? lower_module_releasing(spent->modules[index], source, bundle_names, ir.parts, budget)
            : lower_module(file.modules[index], source, bundle_names, ir.parts, budget);
    // Last, on the module's finished connections.
    resolve_module_pin_aliases(module);
    if (lowered != nullptr) (*lowered)(module, index);
    ir.modules.push_back(std::move(module));
    append(ir.diagnostics, std::move(diagnostics));
  }
  return ir;
}

}  // namespace

IrFile build_ir(const AstFile& file, std::string_view source) {
  return lower_file(file, source, nullptr, nullptr);
}

IrFile build_ir_releasing_statements(AstFile& file, std::string_view source,
                                     const ModuleLowered& lowered) {
  return lower_file(file, source, &file, &lowered);
}

}  // namespace vorn
