/*
 * Turns the parse tree and the model's modules into the slimmer stored forms the document snapshot
 * keeps, moving each string and list out of its source rather than copying it. Both functions take
 * their input by value, so the caller's tree or module list is used up, and whatever the stored
 * forms leave out goes with it.
 */
#include "analysis/document_state.hpp"

#include <utility>

namespace vorn {

// Each module goes as soon as its stored form is made, so that a large one is not held twice.
StoredAst store_ast(AstFile ast) {
  // The modules slot starts empty and is filled by the loop below; the braced values must follow
  // StoredAst's field order: uses, parts, modules, symbols, bundles.
  StoredAst stored{std::move(ast.uses), std::move(ast.parts), {}, std::move(ast.symbols),
                   std::move(ast.bundles)};
  stored.modules.reserve(ast.modules.size());
  for (ModuleDef& module : ast.modules) {
    std::vector<StoredInstanceDef> instances;
    instances.reserve(module.instances.size());
    for (InstanceDef& instance : module.instances) {
      instances.push_back({std::move(instance.name), std::move(instance.type_name), instance.span});
    }
    stored.modules.push_back({std::move(module.name), std::move(module.ports), std::move(instances),
                              std::move(module.nets), std::move(module.block_instances),
                              std::move(module.flow_nodes), module.span});
    module = ModuleDef{};
  }
  return stored;
}

std::vector<StoredIrModule> store_modules(std::vector<IrModule> modules) {
  std::vector<StoredIrModule> stored;
  stored.reserve(modules.size());
  for (IrModule& module : modules) {
    std::vector<StoredIrInstance> instances;
    instances.reserve(module.instances.size());
    for (IrInstance& instance : module.instances) {
      instances.push_back({std::move(instance.name), std::move(instance.type_name)});
    }
    stored.push_back({std::move(module.name), std::move(instances), std::move(module.nets)});
    // As in store_ast, the emptied module is reset at once, so its leftovers are freed before the
    // next module is stored.
    module = IrModule{};
  }
  return stored;
}

}  // namespace vorn
