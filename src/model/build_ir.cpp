#include "model/build_ir.hpp"

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "model/lower_module.hpp"
#include "model/lower_part.hpp"
#include "model/pin_aliases.hpp"
#include "text/vector_append.hpp"

namespace vorn {

namespace {

// Lowers `file`. With `spent` (then `file` itself) each module's statements are freed as soon as
// the module is lowered; with `statements` (one per module, made with `budget`) they are taken
// instead of lowered again, and a module without one has its own lowered.
IrFile lower_file(const AstFile& file, std::string_view source, AstFile* spent,
                  std::vector<LoweredStatements>* statements, LoweringBudget& budget) {
  IrFile ir;
  ir.parts.reserve(file.parts.size());
  for (const PartDef& part : file.parts) ir.parts.push_back(lower_part(part, ir.diagnostics));

  // Module lowering tells bundle-typed ports from electrical ones by these names.
  std::set<std::string> bundle_names;
  for (const BundleDef& bundle : file.bundles) bundle_names.insert(bundle.name);

  ir.modules.reserve(file.modules.size());
  for (std::size_t index = 0; index < file.modules.size(); ++index) {
    const ModuleDef& module = file.modules[index];
    LoweredStatements lowered_statements = statements != nullptr && index < statements->size()
                                               ? std::move((*statements)[index])
                                               : lower_statements(module, budget);
    auto [lowered, diagnostics] =
        lower_module(module, source, bundle_names, ir.parts, budget, std::move(lowered_statements));
    // Last, on the module's finished connections.
    resolve_module_pin_aliases(lowered);
    ir.modules.push_back(std::move(lowered));
    for (SourceDiagnostic& diagnostic : diagnostics) ir.diagnostics.push_back(std::move(diagnostic));
    if (spent != nullptr) {
      release(spent->modules[index].connections);
      release(spent->modules[index].bundle_connections);
    }
  }
  return ir;
}

}  // namespace

IrFile build_ir(const AstFile& file, std::string_view source) {
  LoweringBudget budget;
  return lower_file(file, source, nullptr, nullptr, budget);
}

IrFile build_ir_releasing_connections(AstFile& file, std::string_view source,
                                      std::vector<LoweredStatements>&& statements, LoweringBudget& budget) {
  return lower_file(file, source, &file, &statements, budget);
}

}  // namespace vorn
