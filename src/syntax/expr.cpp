// The special members of Expr. Sums and products fold to the left, so a chain of n terms is a
// tree n levels deep; everything here walks it with a heap stack to keep the call stack flat.
#include "syntax/expr.hpp"

#include <utility>
#include <vector>

namespace vorn {

namespace {

bool is_branch(const Expr& e) {
  return std::holds_alternative<Expr::BinOp>(e.node) || std::holds_alternative<Expr::Neg>(e.node);
}

bool is_branch(const Box<Expr>& box) { return box.get() != nullptr && is_branch(*box); }

// Whether destroying `e` member by member would go more than two levels down.
bool has_deep_children(const Expr& e) {
  if (const auto* bin = std::get_if<Expr::BinOp>(&e.node)) return is_branch(bin->left) || is_branch(bin->right);
  if (const auto* neg = std::get_if<Expr::Neg>(&e.node)) return is_branch(neg->operand);
  return false;
}

// Moves the children of `e` onto `stack` and leaves `e` a leaf.
void detach_children(Expr& e, std::vector<Box<Expr>>& stack) {
  if (auto* bin = std::get_if<Expr::BinOp>(&e.node)) {
    if (bin->left.get() != nullptr) stack.push_back(std::move(bin->left));
    if (bin->right.get() != nullptr) stack.push_back(std::move(bin->right));
  } else if (auto* neg = std::get_if<Expr::Neg>(&e.node)) {
    if (neg->operand.get() != nullptr) stack.push_back(std::move(neg->operand));
  } else {
    return;
  }
  e.node = Expr::Integer{};
}

}  // namespace

Expr::~Expr() {
  if (!has_deep_children(*this)) return;
  std::vector<Box<Expr>> stack;
  detach_children(*this, stack);
  while (!stack.empty()) {
    Box<Expr> next = std::move(stack.back());
    stack.pop_back();
    detach_children(*next, stack);
  }  // `next` is a leaf by now and goes without recursion
}

Expr::Expr(const Expr& other) : node(is_branch(other) ? Node(Integer{}) : Node(other.node)) {
  if (!is_branch(other)) return;
  std::vector<std::pair<const Expr*, Expr*>> work{{&other, this}};
  while (!work.empty()) {
    auto [from, to] = work.back();
    work.pop_back();
    if (const auto* bin = std::get_if<BinOp>(&from->node)) {
      // Default-made boxes hold leaves that the loop overwrites.
      auto& copy = to->node.emplace<BinOp>(BinOp{bin->op, Box<Expr>(), Box<Expr>(), bin->span});
      work.emplace_back(&*bin->right, &*copy.right);
      work.emplace_back(&*bin->left, &*copy.left);
    } else if (const auto* neg = std::get_if<Neg>(&from->node)) {
      auto& copy = to->node.emplace<Neg>(Neg{Box<Expr>(), neg->span});
      work.emplace_back(&*neg->operand, &*copy.operand);
    } else {
      to->node = from->node;
    }
  }
}

Expr& Expr::operator=(const Expr& other) {
  if (this != &other) *this = Expr(other);
  return *this;
}

bool Expr::operator==(const Expr& other) const {
  std::vector<std::pair<const Expr*, const Expr*>> work{{this, &other}};
  while (!work.empty()) {
    auto [a, b] = work.back();
    work.pop_back();
    if (a->node.index() != b->node.index()) return false;
    if (const auto* x = std::get_if<BinOp>(&a->node)) {
      const auto& y = std::get<BinOp>(b->node);
      if (x->op != y.op || x->span != y.span) return false;
      work.emplace_back(&*x->right, &*y.right);
      work.emplace_back(&*x->left, &*y.left);
    } else if (const auto* x = std::get_if<Neg>(&a->node)) {
      const auto& y = std::get<Neg>(b->node);
      if (x->span != y.span) return false;
      work.emplace_back(&*x->operand, &*y.operand);
    } else if (a->node != b->node) {
      return false;
    }
  }
  return true;
}

}  // namespace vorn
