// Expression trees and parameter declarations.
#include <cmath>
#include <cstdint>
#include <string>
#include <variant>

#include "hand_tree.hpp"
#include "syntax/build_expr.hpp"
#include "syntax/build_file.hpp"
#include "syntax/parse_source.hpp"

#include <gtest/gtest.h>

namespace vorn {
namespace {

using test::hand_tree;

// The expression under test stands on line 3, from offset 29 (column 12) on.
constexpr std::string_view kHead = "part P {\nparams {\nx: Float = ";
constexpr std::uint64_t kAt = 29;

// The span of bytes [a, b) of the expression text (ASCII only).
Span at(std::uint64_t a, std::uint64_t b) {
  return Span{kAt + a, kAt + b, 3, static_cast<std::uint32_t>(12 + a)};
}

Expr integer(std::int64_t v, Span s) { return Expr::Integer{v, s}; }
Expr ident(std::string name, Span s) { return Expr::Ident{std::move(name), s}; }
Expr bin(BinOpKind op, Expr l, Expr r, Span s) { return Expr::BinOp{op, std::move(l), std::move(r), s}; }
Expr neg(Expr e, Span s) { return Expr::Neg{std::move(e), s}; }
Expr si(double v, std::string prefix, Span s) { return Expr::SiValue{v, std::move(prefix), s}; }

std::optional<Expr> default_of(std::string_view expression) {
  std::string text(kHead);
  text += expression;
  text += "\n}\n}\n";
  ParseResult result = parse_source(text);
  EXPECT_TRUE(result.diagnostics.empty()) << expression << ": " << result.diagnostics[0].message;
  if (result.ast.parts.size() != 1 || result.ast.parts[0].params.size() != 1) return std::nullopt;
  return result.ast.parts[0].params[0].default_;
}

TEST(BuildExpr, TreesAndExactSpans) {
  using enum BinOpKind;
  struct Case {
    std::string_view text;
    Expr expected;
  } cases[] = {
      {"10k", si(10.0, "k", at(0, 3))},
      {"2.2mm", si(2.2, "m", at(0, 5))},
      {"5MHz", si(5.0, "M", at(0, 4))},
      {"10 k", si(10.0, "k", at(0, 4))},
      // An SI value ending in its prefix takes in the blanks and comment after it.
      {"4.7u  // note", si(4.7, "u", at(0, 13))},
      {"1.5", Expr::Float{1.5, at(0, 3)}},
      {"\"1k\"", Expr::Str{"1k", at(0, 4)}},
      {"k", ident("k", at(0, 1))},
      {"9223372036854775807", integer(9223372036854775807, at(0, 19))},
      {"12345678901234567890", integer(0, at(0, 20))},
      {"-5", neg(integer(5, at(1, 2)), at(0, 2))},
      // The Neg spans the minus sign to the closing parenthesis, the sum only what is inside.
      {"-(a + 1)", neg(bin(Add, ident("a", at(2, 3)), integer(1, at(6, 7)), at(2, 7)), at(0, 8))},
      {"a / b * c", bin(Mul, bin(Div, ident("a", at(0, 1)), ident("b", at(4, 5)), at(0, 9)),
                        ident("c", at(8, 9)), at(0, 9))},
      {"1 - 2 + 3", bin(Add, bin(Sub, integer(1, at(0, 1)), integer(2, at(4, 5)), at(0, 9)),
                        integer(3, at(8, 9)), at(0, 9))},
      {"1 - -2", bin(Sub, integer(1, at(0, 1)), neg(integer(2, at(5, 6)), at(4, 6)), at(0, 6))},
      // A product inside a sum spans only the product; the sum spans everything.
      {"2*(3+4) + x", bin(Add,
                          bin(Mul, integer(2, at(0, 1)),
                              bin(Add, integer(3, at(3, 4)), integer(4, at(5, 6)), at(3, 6)), at(0, 7)),
                          ident("x", at(10, 11)), at(0, 11))},
  };
  for (const Case& c : cases) {
    std::optional<Expr> built = default_of(c.text);
    ASSERT_TRUE(built) << c.text;
    EXPECT_EQ(*built, c.expected) << c.text;
  }
}

TEST(BuildExpr, ParamDefs) {
  constexpr std::string_view text =
      "part P {\n"
      "params {\n"
      "r: Ohm = 10k\n"         // 18
      "code: String  // c\n"   // 31
      "}\n"
      "}\n";
  ParseResult result = parse_source(text);
  ASSERT_TRUE(result.diagnostics.empty()) << result.diagnostics[0].message;
  ASSERT_EQ(result.ast.parts.size(), 1u);
  const auto& params = result.ast.parts[0].params;
  ASSERT_EQ(params.size(), 2u);
  EXPECT_EQ(params[0], (ParamDef{"r", "Ohm", si(10.0, "k", Span{27, 30, 3, 10}), Span{18, 30, 3, 1}}));
  // Without a default the declaration takes in the blanks and comment after its type.
  EXPECT_EQ(params[1], (ParamDef{"code", "String", std::nullopt, Span{31, 49, 4, 1}}));
}

// Shapes the grammar never produces: missing children, unknown rules, quotes it cannot nest.
TEST(BuildExpr, HandBuiltShapes) {
  constexpr std::string_view text = "\"\"x\"\" - y";
  LineIndex lines = LineIndex::build(text);
  const Span missing{0, 0, 1, 1};
  struct Case {
    const char* what;
    test::HandNode node;
    Expr expected;
  } cases[] = {
      {"expression without child", {Rule::expression, 2, 9, {}}, integer(0, missing)},
      {"primary without child", {Rule::primary_expr, 2, 9, {}}, integer(0, missing)},
      {"sum without operands", {Rule::add_expr, 2, 9, {}}, integer(0, Span{2, 9, 1, 3})},
      {"product without operands", {Rule::mul_expr, 2, 9, {}}, integer(0, Span{2, 9, 1, 3})},
      {"negation without operand",
       {Rule::unary_expr, 6, 9, {{Rule::neg_op, 6, 7, {}}}},
       neg(integer(0, Span{6, 9, 1, 7}), Span{6, 9, 1, 7})},
      {"unary without neg_op is its operand", {Rule::unary_expr, 8, 9, {{Rule::identifier, 8, 9, {}}}},
       ident("y", Span{8, 9, 1, 9})},
      {"unknown rule", {Rule::type_name, 8, 9, {}}, integer(0, Span{8, 9, 1, 9})},
      {"doubled quotes all go", {Rule::string_literal, 0, 5, {}}, Expr::Str{"x", Span{0, 5, 1, 1}}},
      {"trailing operator ends the chain",
       {Rule::add_expr, 0, 9,
        {{Rule::identifier, 8, 9, {}}, {Rule::add_op, 6, 7, {}}, {Rule::identifier, 8, 9, {}},
         {Rule::add_op, 6, 7, {}}}},
       bin(BinOpKind::Sub, ident("y", Span{8, 9, 1, 9}), ident("y", Span{8, 9, 1, 9}), Span{0, 9, 1, 1})},
  };
  for (auto& c : cases) {
    ParseTree tree = hand_tree(text, {c.node});
    EXPECT_EQ(build_expr(ParseNode(&tree, 0), lines), c.expected) << c.what;
  }

  // A params block passes over children that are not parameters.
  ParseTree block = hand_tree(text, {{Rule::params_block, 0, 9,
                                      {{Rule::identifier, 8, 9, {}},
                                       {Rule::param_def, 0, 9, {{Rule::param_type, 0, 5, {}}}}}}});
  EXPECT_EQ(build_params_block(ParseNode(&block, 0), lines),
            (std::vector<ParamDef>{{"", "\"\"x\"\"", std::nullopt, Span{0, 9, 1, 1}}}));
}

// A chain of n terms is a tree n deep; building, copying, comparing and destroying it must not
// recurse once per level.
TEST(BuildExpr, DeepChainsStayOffTheStack) {
  constexpr int kTerms = 100000;
  {
    std::string text(kHead);
    text += "a";
    for (int i = 1; i < kTerms; ++i) text += " + 1";
    text += "\n}\n}\n";
    auto parsed = GrammarParser::parse(Rule::file, text);
    ASSERT_TRUE(std::holds_alternative<ParseTree>(parsed));
    const ParseTree& tree = std::get<ParseTree>(parsed);
    LineIndex lines = LineIndex::build(text);
    AstFile ast;
    std::vector<SourceDiagnostic> diagnostics;
    build_file(ParseNode(&tree, 0).children(), lines, ast, diagnostics);
    ASSERT_EQ(ast.parts.size(), 1u);
    ASSERT_TRUE(ast.parts[0].params[0].default_);
    Expr& chain = *ast.parts[0].params[0].default_;

    // Left-deep: the leftmost leaf sits kTerms - 1 levels down.
    int depth = 0;
    Expr* e = &chain;
    while (auto* b = std::get_if<Expr::BinOp>(&e->node)) {
      e = &*b->left;
      ++depth;
    }
    EXPECT_EQ(depth, kTerms - 1);
    EXPECT_EQ(std::get<Expr::Ident>(e->node).name, "a");

    AstFile copy = ast;
    EXPECT_EQ(copy, ast);
    std::get<Expr::Ident>(e->node).name = "b";  // `e` points into the original
    EXPECT_NE(copy, ast);
    ast = copy;  // copy assignment drops the old tree
    EXPECT_EQ(copy, ast);
  }

  // A hand-made chain of negations, moved and destroyed.
  Expr chain = Expr::Integer{1, {}};
  for (int i = 0; i < 4 * kTerms; ++i) chain = Expr::Neg{std::move(chain), {}};
  Expr moved = std::move(chain);
  EXPECT_TRUE(std::holds_alternative<Expr::Neg>(moved.node));
}

}  // namespace
}  // namespace vorn
