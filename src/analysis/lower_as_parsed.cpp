/*
 * Implements the streaming sink: each module handed over during the parse is lowered at once and
 * then mostly emptied, and build passes the collected lowered statements and the running budget to
 * the model builder.
 */
#include "analysis/lower_as_parsed.hpp"

#include <utility>

#include "analysis/bundle_links.hpp"
#include "model/build_ir.hpp"
#include "text/vector_append.hpp"

namespace vorn {

namespace {

// Moves the kept items, in order, into a new vector and replaces the list, so the dropped items
// are freed.
template <typename T, typename Keep>
void keep_only(std::vector<T>& list, Keep keep) {
  std::vector<T> kept;
  for (T& item : list) {
    if (keep(item)) kept.push_back(std::move(item));
  }
  list = std::move(kept);
}

}  // namespace

void LowerAsParsed::take(ModuleDef& module) {
  LoweredStatements lowered = lower_statements(module, budget_);
  // statements_ is empty only while the first module is taken, so that module keeps all its
  // connections, and later ones keep only those read_by_bundle_checks accepts.
  if (!statements_.empty()) keep_only(lowered.connections, read_by_bundle_checks);
  release(lowered.bundle_connections);
  keep_only(module.connections, [](const Connection& statement) { return statement.is_equality; });
  statements_.push_back(std::move(lowered));
}

void LowerAsParsed::reset() {
  statements_.clear();
  // Clearing both lets the sink start a fresh parse with no leftover statements or spent budget.
  budget_ = LoweringBudget{};
}

IrFile LowerAsParsed::build(AstFile& file, std::string_view source) {
  return build_ir_releasing_connections(file, source, std::move(statements_), budget_);
}

}  // namespace vorn
