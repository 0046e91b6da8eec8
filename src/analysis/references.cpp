/*
 * Finds a module's instantiations by first checking that the word under the cursor names a module
 * of the stored tree, then collecting the span of every instance, across all modules, whose type
 * name equals it.
 */
#include "analysis/references.hpp"

#include <algorithm>
#include <string>

namespace vorn {

std::optional<std::vector<Span>> module_references(const DocumentState& state, Cursor cursor) {
  const std::optional<std::string> word = word_at_cursor(state.lines, cursor);
  if (!word) return std::nullopt;
  const StoredAst& ast = state.ast;
  const bool is_module = std::any_of(ast.modules.begin(), ast.modules.end(),
                                     [&](const StoredModuleDef& module) { return module.name == *word; });
  // An unknown name gives nothing, while a known module with no instances gives an empty list.
  if (!is_module) return std::nullopt;
  std::vector<Span> spans;
  for (const StoredModuleDef& module : ast.modules) {
    for (const StoredInstanceDef& instance : module.instances) {
      if (instance.type_name == *word) spans.push_back(instance.span);
    }
  }
  return spans;
}

}  // namespace vorn
