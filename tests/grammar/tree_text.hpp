// Compact renderings of parse trees and syntax errors, so grammar tests can state whole node
// shapes and failures as one short string each.
//
//   offsets: part_def[0..42](type_name[5..13] part_element[16..40](...))
//   slices:  pin_def'p1: passive @1 '(pin_name'p1'(identifier'p1') ...)
//   bare:    pin_def(pin_name(identifier) electrical_type pad_number(integer))
//
// In slices, a line feed, carriage return and tab inside a node's text show as \n, \r and \t.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <fstream>
#include <sstream>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "grammar/grammar.hpp"

namespace vorn::test {

enum class NodeStyle { Offsets, Slices, Bare };

inline void append_node_text(std::string& out, const ParseNode& node, NodeStyle style) {
  out += rule_name(node.rule());
  switch (style) {
    case NodeStyle::Offsets:
      out += '[';
      out += std::to_string(node.start());
      out += "..";
      out += std::to_string(node.end());
      out += ']';
      break;
    case NodeStyle::Slices:
      out += '\'';
      for (char c : node.text()) {
        if (c == '\n') {
          out += "\\n";
        } else if (c == '\r') {
          out += "\\r";
        } else if (c == '\t') {
          out += "\\t";
        } else {
          out += c;
        }
      }
      out += '\'';
      break;
    case NodeStyle::Bare:
      break;
  }
  auto children = node.children();
  if (children.empty()) return;
  out += '(';
  bool first = true;
  for (ParseNode child : children) {
    if (!first) out += ' ';
    first = false;
    append_node_text(out, child, style);
  }
  out += ')';
}

// One node and everything below it.
inline std::string tree_text(const ParseNode& node, NodeStyle style = NodeStyle::Offsets) {
  std::string out;
  append_node_text(out, node, style);
  return out;
}

// All top nodes of a tree, separated by spaces.
inline std::string tree_text(const ParseTree& tree, NodeStyle style = NodeStyle::Offsets) {
  std::string out;
  for (ParseNode node : top_nodes(tree)) {
    if (!out.empty()) out += ' ';
    append_node_text(out, node, style);
  }
  return out;
}

// The `nth` node (from 0) of `rule` in pre-order, that is in order of start offsets, outer first.
inline std::optional<ParseNode> find_node(const ParseTree& tree, Rule rule, std::size_t nth = 0) {
  for (std::uint32_t i = 0; i < tree.tree.nodes.size(); ++i) {
    ParseNode node(&tree, i);
    if (node.rule() == rule && nth-- == 0) return node;
  }
  return std::nullopt;
}

// Rule names joined by ", ".
inline std::string rule_names(const std::vector<Rule>& rules) {
  std::string out;
  for (Rule rule : rules) {
    if (!out.empty()) out += ", ";
    out += rule_name(rule);
  }
  return out;
}

// "@<position>: <expected rules>" for a failure, the standard text's first line aside.
inline std::string error_summary(const SyntaxError& error) {
  std::string out = "@" + std::to_string(error.position) + ": " + rule_names(error.expected);
  if (!error.unexpected.empty()) out += " / unexpected " + rule_names(error.unexpected);
  return out;
}

// Parses `text` from `entry` and renders the `nth` node of `target`; a failed parse or a missing
// node renders as a description of what happened instead, so a mismatch reads well in a test.
inline std::string render_node(Rule entry, std::string_view text, Rule target, std::size_t nth = 0,
                               NodeStyle style = NodeStyle::Slices) {
  auto result = GrammarParser::parse(entry, text);
  if (auto* error = std::get_if<SyntaxError>(&result)) {
    return "syntax error " + error_summary(*error) + "\n" + format_syntax_error(*error);
  }
  const auto& tree = std::get<ParseTree>(result);
  auto node = find_node(tree, target, nth);
  if (!node) return "no node " + std::string(rule_name(target)) + " in " + tree_text(tree, style);
  return tree_text(*node, style);
}

// The marker that a failure case puts where the error is expected: "¦" (U+00A6, two bytes).
inline constexpr std::string_view error_marker = "\xC2\xA6";

// Removes the marker from `marked` and returns the text without it; `position` gets its offset.
inline std::string strip_marker(std::string_view marked, std::size_t& position) {
  position = marked.find(error_marker);
  if (position == std::string_view::npos) return std::string(marked);
  std::string text(marked.substr(0, position));
  text += marked.substr(position + error_marker.size());
  return text;
}

// For a failure case: parses `marked` (without its marker) from `entry` and returns its
// error_summary, or "parsed: <tree>" when the parse succeeds. `want` gets the summary the case
// states: "@<marker offset>: <expected_rules>".
inline std::string failure_of(Rule entry, std::string_view marked, std::string_view expected_rules,
                              std::string& want) {
  std::size_t position = 0;
  std::string text = strip_marker(marked, position);
  want = "@" + std::to_string(position) + ": " + std::string(expected_rules);
  auto result = GrammarParser::parse(entry, text);
  if (auto* error = std::get_if<SyntaxError>(&result)) return error_summary(*error);
  return "parsed: " + tree_text(std::get<ParseTree>(result), NodeStyle::Bare);
}

// The standard six-line text of the failure of `text`, or "parsed" when it does not fail.
inline std::string error_text(Rule entry, std::string_view text) {
  auto result = GrammarParser::parse(entry, text);
  if (auto* error = std::get_if<SyntaxError>(&result)) return format_syntax_error(*error);
  return "parsed";
}

// The text of a fixture under tests/grammar/fixtures/, read byte for byte.
inline std::string read_fixture(std::string_view relative) {
  std::ifstream in(std::string(VORN_SOURCE_DIR) + "/tests/grammar/fixtures/" + std::string(relative),
                   std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

// "rule'text'" of the `nth` node of `rule` in `text` parsed from `file`: its extent alone, without
// the children, each line feed written as a backslash and "n".
inline std::string extent(const std::string& text, Rule rule, std::size_t nth) {
  auto result = GrammarParser::parse(Rule::file, text);
  if (auto* error = std::get_if<SyntaxError>(&result)) return format_syntax_error(*error);
  auto node = find_node(std::get<ParseTree>(result), rule, nth);
  if (!node) return "no node";
  std::string out = std::string(rule_name(rule)) + "'";
  for (char c : node->text()) out += c == '\n' ? std::string("\\n") : std::string(1, c);
  return out + "'";
}

// `count` copies of `item`, separated by spaces.
inline std::string repeat(const std::string& item, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) {
    if (i) out += ' ';
    out += item;
  }
  return out;
}

// A table row: parse `text`, render the `nth` node of `target`, compare with `want`.
struct ShapeCase {
  std::string name;
  std::string text;
  Rule target;
  std::size_t nth;
  std::string want;
  NodeStyle style = NodeStyle::Slices;
};

// A table row: `text` holds error_marker where the error must stand; `expected` lists its rules.
struct FailureCase {
  std::string name;
  std::string text;
  std::string expected;
};

inline void expect_shapes(Rule entry, const std::vector<ShapeCase>& cases) {
  for (const ShapeCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(render_node(entry, c.text, c.target, c.nth, c.style), c.want);
  }
}

inline void expect_failures(Rule entry, const std::vector<FailureCase>& cases) {
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string want;
    std::string got = failure_of(entry, c.text, c.expected, want);
    EXPECT_EQ(got, want);
  }
}

}  // namespace vorn::test
