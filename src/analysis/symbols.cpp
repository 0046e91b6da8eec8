/*
 * Builds the outline from the stored tree: one flat entry per part, then one entry per module
 * whose children are its instances followed by its nets.
 */
#include "analysis/symbols.hpp"

namespace vorn {

std::vector<DocumentSymbol> document_symbols(const DocumentState& state) {
  const StoredAst& ast = state.ast;
  std::vector<DocumentSymbol> symbols;
  symbols.reserve(ast.parts.size() + ast.modules.size());
  for (const PartDef& part : ast.parts) {
    // The detail counts the pins; for example, a part with 3 pins shows "3 pins".
    symbols.push_back({part.name, std::to_string(part.pins.size()) + " pins", SymbolKind::Struct,
                       part.span, {}});
  }
  for (const StoredModuleDef& module : ast.modules) {
    DocumentSymbol symbol{module.name, std::to_string(module.instances.size()) + " instances",
                          SymbolKind::Module, module.span, {}};
    // Reserving instances plus nets up front covers both child lists appended below without
    // regrowth.
    symbol.children.reserve(module.instances.size() + module.nets.size());
    for (const StoredInstanceDef& instance : module.instances) {
      symbol.children.push_back(
          {instance.name, instance.type_name, SymbolKind::Field, instance.span, {}});
    }
    for (const NetDef& net : module.nets) {
      symbol.children.push_back(
          {net.name, "net (" + net.electrical_type + ")", SymbolKind::Variable, net.span, {}});
    }
    symbols.push_back(std::move(symbol));
  }
  return symbols;
}

}  // namespace vorn
