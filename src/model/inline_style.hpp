// Inline style entries of instances, net taps and module style rules, typed by the look of their
// value texts. Values that fit no form are dropped without a finding.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "model/stylesheet.hpp"
#include "syntax/ast.hpp"

namespace vorn {

// One declaration per entry whose value classify_style_value accepts, in order.
std::vector<StyleDeclaration> collect_inline_style(const std::vector<InlineStyleDecl>& entries);

// The value of a trimmed text, the first matching form deciding: "#rrggbb" or "#rrggbbaa" a
// colour, "<float>mm" a number, "(<float>, <float>)" a tuple, a quoted text a string, true/false a
// bool, a text with "." a float, a decimal an integer, a text starting with a letter or "_" a
// keyword. Nothing for anything else.
std::optional<StyleValue> classify_style_value(std::string_view text);

// A length setting of a note, figure, plot or trace style: every trailing "mm" removed, then
// trimmed, then read as a number; nothing when it does not read.
std::optional<double> read_style_length(std::string_view value);

}  // namespace vorn
