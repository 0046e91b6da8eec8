/*
 * Takes texts out of parse nodes for the tree builders and strips doc-comment prefixes from lines
 * before trimming them; each result is a view into the node's or caller's text.
 */
#include "syntax/node_text.hpp"

#include "text/quote.hpp"
#include "text/trim.hpp"

namespace vorn {

std::string_view first_child_text(ParseNode node) {
  auto children = node.children();
  if (children.empty()) return {};
  return (*children.begin()).text();
}

std::optional<ParseNode> first_child_of(ParseNode node, Rule rule) {
  for (ParseNode child : node.children()) {
    if (child.rule() == rule) return child;
  }
  return std::nullopt;
}

std::optional<std::string_view> next_string_literal(ParseNode::Iterator& it, ParseNode::Iterator end) {
  while (it != end) {
    ParseNode child = *it;
    // Advanced before the rule test, so a following call starts after the literal just returned.
    ++it;
    if (child.rule() == Rule::string_literal) return unquote_once(child.text());
  }
  return std::nullopt;
}

// Only whole "///" groups go, so "////x" keeps "/x".
std::string_view doc_line(std::string_view text) {
  while (text.starts_with("///")) text.remove_prefix(3);
  return trim_unicode(text);
}

std::string_view symbol_doc_line(std::string_view text) {
  while (text.starts_with('/')) text.remove_prefix(1);
  return trim_unicode(text);
}

}  // namespace vorn
