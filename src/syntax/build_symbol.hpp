// Custom symbol declarations. Unlike the other item builders this one checks the shape of what it
// reads: the first problem ends the symbol, which is then left out, and one "E_SYM_GRAMMAR" error
// without a location is reported in its place.
#pragma once

#include <string_view>
#include <variant>

#include "grammar/grammar.hpp"
#include "syntax/ast.hpp"
#include "syntax/diagnostic.hpp"
#include "syntax/span.hpp"

namespace vorn {

// What a symbol step yields: its value, or the one finding that ends the symbol.
template <typename T>
using SymbolResult = std::variant<T, SourceDiagnostic>;

// A `symbol_def` node.
SymbolResult<SymbolDef> build_symbol(ParseNode node, const LineIndex& lines);

// A `point` node: exactly two numbers.
SymbolResult<DrawPoint> parse_point(ParseNode node);

// "left", "center" or "right".
SymbolResult<TextAnchor> parse_text_anchor(std::string_view text);

SymbolResult<double> parse_number_literal(std::string_view text);

}  // namespace vorn
