// Child-text helpers shared by the syntax tree builders. Texts come back as views into their
// input; records copy what they keep.
#pragma once

#include <optional>
#include <string_view>

#include "grammar/grammar.hpp"

namespace vorn {

// The text of the node's first child; empty when it has none.
std::string_view first_child_text(ParseNode node);

// The node's first child of `rule`, when there is one.
std::optional<ParseNode> first_child_of(ParseNode node, Rule rule);

// Walks `it` on towards `end` and returns unquote_once of the first `string_literal` child's text;
// every child passed, that one included, is used up.
std::optional<std::string_view> next_string_literal(ParseNode::Iterator& it, ParseNode::Iterator end);

// One doc-comment line of a part, bundle or module: leading "///" groups removed, then trimmed.
std::string_view doc_line(std::string_view text);

// One doc-comment line of a symbol: every leading '/' removed, then trimmed.
std::string_view symbol_doc_line(std::string_view text);

}  // namespace vorn
