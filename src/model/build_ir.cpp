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

// Lowers `file`; with `spent` (then `file` itself) each module's connections are freed as soon as
// the module is lowered.
IrFile lower_file(const AstFile& file, std::string_view source, AstFile* spent) {
  IrFile ir;
  ir.parts.reserve(file.parts.size());
  for (const PartDef& part : file.parts) ir.parts.push_back(lower_part(part, ir.diagnostics));

  // Module lowering tells bundle-typed ports from electrical ones by these names.
  std::set<std::string> bundle_names;
  for (const BundleDef& bundle : file.bundles) bundle_names.insert(bundle.name);

  LoweringBudget budget;
  ir.modules.reserve(file.modules.size());
  for (std::size_t index = 0; index < file.modules.size(); ++index) {
    auto [lowered, diagnostics] = lower_module(file.modules[index], source, bundle_names, ir.parts, budget);
    ir.modules.push_back(std::move(lowered));
    for (SourceDiagnostic& diagnostic : diagnostics) ir.diagnostics.push_back(std::move(diagnostic));
    if (spent != nullptr) {
      ModuleDef& module = spent->modules[index];
      release(module.connections);
      release(module.bundle_connections);
    }
  }

  // Last, on the finished connections of each module.
  for (IrModule& module : ir.modules) resolve_module_pin_aliases(module);
  return ir;
}

}  // namespace

IrFile build_ir(const AstFile& file, std::string_view source) { return lower_file(file, source, nullptr); }

IrFile build_ir_releasing_connections(AstFile& file, std::string_view source) {
  return lower_file(file, source, &file);
}

}  // namespace vorn
