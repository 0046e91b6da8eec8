// The math expression language of parametric figures, plot traces and calc formulas: parsed only to
// validate a text and to collect the names it uses; nothing evaluates a tree.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace vorn {

enum class MathOp : std::uint8_t { Add = 0, Sub = 1, Mul = 2, Div = 3, Pow = 4 };

// One node of an expression tree. Operands are owned through heap boxes; destruction walks the tree
// without recursion, so a left-deep chain of any length (1+1+1+...) cannot exhaust the stack.
struct MathExpr {
  struct Number {
    double value = 0;
  };
  struct Variable {
    std::string name;
  };
  // object.field
  struct Qualified {
    std::string object;
    std::string field;
  };
  struct Binary {
    MathOp op = MathOp::Add;
    std::unique_ptr<MathExpr> left;
    std::unique_ptr<MathExpr> right;
  };
  struct Neg {
    std::unique_ptr<MathExpr> operand;
  };
  struct Call1 {
    std::string name;
    std::unique_ptr<MathExpr> arg;
  };
  struct Call2 {
    std::string name;
    std::unique_ptr<MathExpr> first;
    std::unique_ptr<MathExpr> second;
  };

  std::variant<Number, Variable, Qualified, Binary, Neg, Call1, Call2> value;

  MathExpr() : value(Number{}) {}
  template <class T>
    requires std::is_constructible_v<decltype(value), T&&> &&
             (!std::is_same_v<std::remove_cvref_t<T>, MathExpr>)
  MathExpr(T&& alternative) : value(std::forward<T>(alternative)) {}
  MathExpr(MathExpr&&) noexcept = default;
  MathExpr& operator=(MathExpr&&) noexcept = default;
  ~MathExpr();
};

struct MathError {
  struct Empty {
    bool operator==(const Empty&) const = default;
  };
  struct UnexpectedToken {
    std::string expected;
    std::uint64_t position = 0;
    bool operator==(const UnexpectedToken&) const = default;
  };
  struct UnclosedDelimiter {
    std::uint64_t position = 0;
    bool operator==(const UnclosedDelimiter&) const = default;
  };

  std::variant<Empty, UnexpectedToken, UnclosedDelimiter> value;

  bool operator==(const MathError&) const = default;
};

// Positions in a MathError are byte offsets into the trimmed text.
std::variant<MathExpr, MathError> parse_math(std::string_view text);

std::string format_math_error(const MathError& error);

// Visits every node, a node before its operands and a left operand before the right one, so leaves
// come in the order they are written. Iterative: a long operator chain makes a deep tree.
template <class Visit>
void walk_math_expr(const MathExpr& root, Visit&& visit) {
  std::vector<const MathExpr*> stack{&root};
  while (!stack.empty()) {
    const MathExpr* node = stack.back();
    stack.pop_back();
    visit(*node);
    // Pushed right to left so the left operand is visited first.
    auto push = [&stack](const std::unique_ptr<MathExpr>& child) {
      if (child) stack.push_back(child.get());
    };
    if (const auto* b = std::get_if<MathExpr::Binary>(&node->value)) {
      push(b->right);
      push(b->left);
    } else if (const auto* n = std::get_if<MathExpr::Neg>(&node->value)) {
      push(n->operand);
    } else if (const auto* c1 = std::get_if<MathExpr::Call1>(&node->value)) {
      push(c1->arg);
    } else if (const auto* c2 = std::get_if<MathExpr::Call2>(&node->value)) {
      push(c2->second);
      push(c2->first);
    }
  }
}

// Names of all Variable nodes, each once. Function names and qualified references are not variables.
std::set<std::string> math_free_variables(const MathExpr& expr);

// Adds the (object, field) pair of every Qualified node to `refs`.
void math_qualified_refs(const MathExpr& expr, std::set<std::pair<std::string, std::string>>& refs);

}  // namespace vorn
