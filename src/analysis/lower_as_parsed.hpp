// The model of a document built as it is parsed: the connection statements, the bulk of both the
// syntax tree and the model, are never all held at once, nor next to all the model's connections.
#pragma once

#include <string_view>
#include <vector>

#include "model/ir_file.hpp"
#include "model/lower_module.hpp"
#include "model/lowering_budget.hpp"
#include "syntax/ast.hpp"
#include "syntax/parse_source.hpp"

namespace vorn {

// Lowers each module's statements as the parse builds the module, then lets the tree's statements
// go, keeping only its "==" links (the version check asks whether a module has one). Of the
// model's connections it keeps what the findings read: all of the first module's (the rule check
// walks them), and of the other modules' those the bundle checks read; bundle connections none.
class LowerAsParsed final : public ModuleSink {
 public:
  void take(ModuleDef& module) override;
  void reset() override;

  // The model of `file`, the tree of the parse this sink was shown, with the statements lowered
  // so far; `file` loses its statements as `build_ir_releasing_connections` takes them.
  IrFile build(AstFile& file, std::string_view source);

 private:
  std::vector<LoweredStatements> statements_;
  LoweringBudget budget_;
};

}  // namespace vorn
