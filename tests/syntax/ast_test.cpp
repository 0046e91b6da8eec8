/*
 * Checks that AST records holding subtrees or members behind pointers behave as values. A copy
 * compares equal, a change deep inside the copy leaves the original untouched and makes the two
 * differ, and a move keeps the contents. An emptied placement compares like std::nullopt.
 */
#include "syntax/ast.hpp"

#include <gtest/gtest.h>

namespace vorn {
namespace {

TEST(AstRecords, RecursiveExpressionsCopyDeep) {
  Expr sum{Expr::BinOp{BinOpKind::Add, Expr{Expr::Ident{"a", {}}}, Expr{Expr::Integer{1, {}}}, {}}};
  Expr neg{Expr::Neg{sum, Span{0, 7, 1, 1}}};
  Expr copy = neg;
  EXPECT_EQ(copy, neg);
  // The operand and left members are dereferenced like pointers, so renaming this leaf in the copy
  // must leave neg still reading "a".
  auto& inner = std::get<Expr::BinOp>(std::get<Expr::Neg>(copy.node).operand->node);
  std::get<Expr::Ident>(inner.left->node).name = "b";
  EXPECT_NE(copy, neg);
  EXPECT_EQ(std::get<Expr::Ident>(std::get<Expr::BinOp>(std::get<Expr::Neg>(neg.node).operand->node).left->node).name,
            "a");
  ParamDef param{"r", "Ohm", neg, {}};
  ParamDef moved = std::move(param);
  EXPECT_EQ(moved.default_, neg);
}

// A placement or note held on the heap copies deep and compares as an optional would.
TEST(AstRecords, HeapHeldInstanceMembersCopyDeep) {
  InstanceDef instance;
  EXPECT_EQ(instance.placement, std::nullopt);
  instance.placement = Placement{{PlaceTarget::Instance{"u1"}}, std::nullopt, 1, 2};
  instance.note = "text";
  InstanceDef copy = instance;
  EXPECT_EQ(copy, instance);
  EXPECT_EQ(copy.note, "text");
  copy.placement->x = 3;
  EXPECT_NE(copy, instance);
  EXPECT_EQ(instance.placement->x, 1);
  copy.placement = std::nullopt;
  EXPECT_FALSE(copy.placement);
  EXPECT_NE(copy, instance);
  copy = instance;
  EXPECT_EQ(copy, instance);
  InstanceDef moved = std::move(copy);
  EXPECT_EQ(moved.placement, std::optional<Placement>(*instance.placement));
}

}  // namespace
}  // namespace vorn
