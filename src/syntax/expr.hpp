// Expressions and parameter declarations of the syntax tree.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "syntax/diagnostic.hpp"
#include "text/heap_value.hpp"

namespace vorn {

// The recursive parts of the tree: never null but when moved from.
template <typename T>
using Box = HeapValue<T, HeapDefault::Value>;

// ---- Expressions and parameters ----

enum class BinOpKind : std::uint8_t { Add = 0, Sub = 1, Mul = 2, Div = 3 };

struct Expr {
  struct Float {
    double value = 0.0;
    Span span;
    bool operator==(const Float&) const = default;
  };
  struct Integer {
    std::int64_t value = 0;
    Span span;
    bool operator==(const Integer&) const = default;
  };
  struct Str {
    std::string text;
    Span span;
    bool operator==(const Str&) const = default;
  };
  struct Ident {
    std::string name;
    Span span;
    bool operator==(const Ident&) const = default;
  };
  struct BinOp {
    BinOpKind op = BinOpKind::Add;
    Box<Expr> left;
    Box<Expr> right;
    Span span;
    bool operator==(const BinOp&) const = default;
  };
  struct Neg {
    Box<Expr> operand;
    Span span;
    bool operator==(const Neg&) const = default;
  };
  struct SiValue {
    double value = 0.0;
    std::string prefix;
    Span span;
    bool operator==(const SiValue&) const = default;
  };

  using Node = std::variant<Float, Integer, Str, Ident, BinOp, Neg, SiValue>;
  Node node;

  Expr() : node(Integer{}) {}  // Integer 0 stands for a missing operand
  Expr(Float v) : node(std::move(v)) {}
  Expr(Integer v) : node(std::move(v)) {}
  Expr(Str v) : node(std::move(v)) {}
  Expr(Ident v) : node(std::move(v)) {}
  Expr(BinOp v) : node(std::move(v)) {}
  Expr(Neg v) : node(std::move(v)) {}
  Expr(SiValue v) : node(std::move(v)) {}

  // A chain of n terms nests n deep, so destruction, copying and comparison walk the tree with an
  // explicit stack instead of recursing once per level.
  Expr(const Expr& other);
  Expr(Expr&&) noexcept = default;
  Expr& operator=(const Expr& other);
  Expr& operator=(Expr&&) noexcept = default;
  ~Expr();

  bool operator==(const Expr& other) const;
};

struct ParamDef {
  std::string name;
  std::string type_name;
  std::optional<Expr> default_;  // `default` is a keyword
  Span span;
  bool operator==(const ParamDef&) const = default;
};


}  // namespace vorn
