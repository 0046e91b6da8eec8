// Text and child helpers shared by the syntax tree builders. Texts come back as views into their
// input; records copy what they keep.
#pragma once

#include <optional>
#include <string_view>

#include "grammar/grammar.hpp"

namespace vorn {

// Whether a code point has the Unicode White_Space property.
bool is_unicode_space(char32_t c);

// The text without Unicode white space at its start, at its end, or at both ends. Bytes that do
// not decode as UTF-8 count as non-space.
std::string_view trim_start_unicode(std::string_view text);
std::string_view trim_end_unicode(std::string_view text);
std::string_view trim_unicode(std::string_view text);

// Without the first and last byte when the text is longer than one byte and both are '"'.
std::string_view unquote_once(std::string_view text);

// Without every leading and every trailing '"'.
std::string_view strip_quotes(std::string_view text);

// Trimmed of Unicode white space, then unquote_once.
std::string_view trim_unquote(std::string_view text);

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
