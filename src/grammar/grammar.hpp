// The vorn grammar: rule numbers, parse nodes, syntax errors and the one parse entry.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "generated/vorn_rules.hpp"
#include "peg/node_view.hpp"
#include "peg/peg.hpp"

namespace vorn {

// `Rule`, `rule_count` and `rule_names` are generated from vorn.peg at build time.

std::string_view rule_name(Rule rule);

// The nodes of one parse (see peg::TextTree), and a view of one of them.
using ParseTree = peg::TextTree;
using ParseNode = peg::NodeView<Rule>;

// The top-level nodes of a tree.
inline ParseNode::Range top_nodes(const ParseTree& tree) { return ParseNode::top(tree); }

struct SyntaxError {
  std::uint64_t position = 0;
  std::uint64_t line = 1;
  std::uint64_t column = 1;
  std::vector<Rule> expected;
  std::vector<Rule> unexpected;
  std::string source_line;
  bool too_deep = false;   // the parse hit the nesting bound
  bool too_large = false;  // the parse outgrew the tree's node bound or memory
};

// Receives the children of a `file` node one at a time (see GrammarParser::parse_file).
class FileItemSink {
 public:
  virtual ~FileItemSink() = default;
  // The node is valid during the call only.
  virtual void item(ParseNode node) = 0;
  // Everything received so far is void: the items come again from the start, or the parse fails.
  virtual void reset() = 0;
};

class GrammarParser {
 public:
  // Runs `entry` over the whole text. On success the tree's `text` is `text` and `base` is 0.
  static std::variant<ParseTree, SyntaxError> parse(Rule entry, std::string_view text);

  // Parses `text` as a `file`, handing the children of its node to `sink` as they are parsed, so
  // that only the one being parsed is held; nodes report offsets plus `base`. Returns the error
  // of a failed parse, after which what `sink` received is void.
  static std::optional<SyntaxError> parse_file(std::string_view text, std::uint64_t base,
                                               FileItemSink& sink);
};

std::string format_syntax_error(const SyntaxError& error);

// The loaded vorn grammar on the generic engine (loaded once, on first use; thread-safe).
const peg::Grammar& vorn_grammar();

}  // namespace vorn
