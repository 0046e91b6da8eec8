// Shared pieces of the module grammar tests: wrappers that put a snippet into a module, case
// tables for node shapes and failures, and a check that the engine's fast path (first-byte sets)
// and its plain path agree on every text a case parses.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>

#include "grammar/grammar.hpp"
#include "tree_text.hpp"

namespace vorn::test::module {

// A module whose body is `body` (its own lines, indented by the caller).
inline std::string in_module(std::string_view body) {
  return "module M {\n" + std::string(body) + "\n}\n";
}

// A module with one `keyword` block whose lines are `body`.
inline std::string in_block(std::string_view keyword, std::string_view body) {
  return "module M {\n  " + std::string(keyword) + " {\n" + std::string(body) + "\n  }\n}\n";
}

inline std::string in_instances(std::string_view line) { return in_block("instances", "    " + std::string(line)); }
inline std::string in_notes(std::string_view line) { return in_block("notes", "    " + std::string(line)); }
inline std::string in_ports(std::string_view line) { return in_block("ports", "    " + std::string(line)); }
inline std::string in_nets(std::string_view line) { return in_block("nets", "    " + std::string(line)); }
inline std::string in_connections(std::string_view line) {
  return in_block("connections", "    " + std::string(line));
}

// Both engine paths must give the same nodes or the same error for `text`.
inline void expect_paths_agree(std::string_view text) {
  auto entry = static_cast<peg::RuleId>(Rule::file);
  peg::ParseOptions plain;
  plain.first_sets = false;
  auto fast = vorn_grammar().parse(entry, text);
  auto slow = vorn_grammar().parse(entry, text, plain);
  ASSERT_EQ(fast.index(), slow.index()) << text;
  if (auto* a = std::get_if<peg::Tree>(&fast)) {
    const auto& b = std::get<peg::Tree>(slow);
    ASSERT_EQ(a->nodes.size(), b.nodes.size()) << text;
    for (std::size_t i = 0; i < a->nodes.size(); ++i) {
      EXPECT_EQ(a->nodes[i].rule, b.nodes[i].rule) << text << " node " << i;
      EXPECT_EQ(a->nodes[i].start(), b.nodes[i].start()) << text << " node " << i;
      EXPECT_EQ(a->nodes[i].end(), b.nodes[i].end()) << text << " node " << i;
      EXPECT_EQ(a->nodes[i].next, b.nodes[i].next) << text << " node " << i;
    }
  } else {
    const auto& ea = std::get<peg::Error>(fast);
    const auto& eb = std::get<peg::Error>(slow);
    EXPECT_EQ(ea.position, eb.position) << text;
    EXPECT_EQ(ea.expected, eb.expected) << text;
    EXPECT_EQ(ea.unexpected, eb.unexpected) << text;
  }
}

// The `nth` node of `target` in the tree of `text`, rendered in `style` (see tree_text.hpp).
struct ShapeCase {
  const char* label;
  std::string text;
  Rule target;
  std::size_t nth;
  std::string want;
  NodeStyle style = NodeStyle::Slices;
};

// `marked` carries the error marker "¦" where the error must stand; `expected` lists the expected
// rules by name, in rule-number order, joined by ", ".
struct FailCase {
  const char* label;
  std::string marked;
  std::string expected;
};

// Only the text of the `nth` node of `target` (where it starts and ends).
struct NodeTextCase {
  const char* label;
  std::string text;
  Rule target;
  std::size_t nth;
  std::string want;
};

// The text of the `nth` node of `target`, or a description of what went wrong instead.
inline std::string node_text_of(const std::string& text, Rule target, std::size_t nth) {
  auto result = GrammarParser::parse(Rule::file, text);
  if (auto* error = std::get_if<SyntaxError>(&result)) return "syntax error " + error_summary(*error);
  auto node = find_node(std::get<ParseTree>(result), target, nth);
  if (!node) return "no node";
  return std::string(node->text());
}

template <std::size_t N>
void run_node_texts(const NodeTextCase (&cases)[N]) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(node_text_of(c.text, c.target, c.nth), c.want) << c.text;
    expect_paths_agree(c.text);
  }
}

template <std::size_t N>
void run_shapes(const ShapeCase (&cases)[N]) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(render_node(Rule::file, c.text, c.target, c.nth, c.style), c.want) << c.text;
    expect_paths_agree(c.text);
  }
}

template <std::size_t N>
void run_failures(const FailCase (&cases)[N]) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::string want;
    std::string got = failure_of(Rule::file, c.marked, c.expected, want);
    EXPECT_EQ(got, want) << c.marked;
    std::size_t position = 0;
    expect_paths_agree(strip_marker(c.marked, position));
  }
}

}  // namespace vorn::test::module
