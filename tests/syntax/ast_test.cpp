#include "syntax/ast.hpp"

#include <gtest/gtest.h>

namespace vorn {
namespace {

TEST(AstRecords, RecursiveExpressionsCopyDeep) {
  Expr sum{Expr::BinOp{BinOpKind::Add, Expr{Expr::Ident{"a", {}}}, Expr{Expr::Integer{1, {}}}, {}}};
  Expr neg{Expr::Neg{sum, Span{0, 7, 1, 1}}};
  Expr copy = neg;
  EXPECT_EQ(copy, neg);
  auto& inner = std::get<Expr::BinOp>(std::get<Expr::Neg>(copy.node).operand->node);
  std::get<Expr::Ident>(inner.left->node).name = "b";
  EXPECT_NE(copy, neg);
  EXPECT_EQ(std::get<Expr::Ident>(std::get<Expr::BinOp>(std::get<Expr::Neg>(neg.node).operand->node).left->node).name,
            "a");
  ParamDef param{"r", "Ohm", neg, {}};
  ParamDef moved = std::move(param);
  EXPECT_EQ(moved.default_, neg);
}

}  // namespace
}  // namespace vorn
