// A generic PEG engine: loads a grammar written as rule lines and runs it over UTF-8 text.
//
// Rule line notation (one rule per line, blank lines ignored):
//   `name` (NUMBER, KIND) = EXPRESSION
// KIND is one of: normal, atomic, silent, silent atomic. Rules named WHITESPACE and COMMENT,
// when present, make up the implicit skip: WHITESPACE* (COMMENT WHITESPACE*)*.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vorn::peg {

using RuleId = std::uint16_t;

enum class RuleKind : std::uint8_t { Normal, Atomic, Silent, SilentAtomic };

// One matched rule occurrence. A tree is stored flat in pre-order: a node's first child (if any)
// sits right after it, and `next` is the index one past its last descendant (its next sibling).
// The tree is the largest structure of an analysis, so a node is 16 bytes: each offset is a low
// word and a high byte (up to `kMaxText`), the two high bytes filling the gap after `rule`.
struct Node {
  std::uint32_t next = 0;
  RuleId rule = 0;

  Node() = default;
  Node(RuleId rule, std::uint32_t next, std::uint64_t start, std::uint64_t end)
      : next(next),
        rule(rule),
        start_high_(static_cast<std::uint8_t>(start >> 32)),
        end_high_(static_cast<std::uint8_t>(end >> 32)),
        start_low_(static_cast<std::uint32_t>(start)),
        end_low_(static_cast<std::uint32_t>(end)) {}

  std::uint64_t start() const { return std::uint64_t{start_high_} << 32 | start_low_; }
  std::uint64_t end() const { return std::uint64_t{end_high_} << 32 | end_low_; }
  void set_start(std::uint64_t start) {
    start_high_ = static_cast<std::uint8_t>(start >> 32);
    start_low_ = static_cast<std::uint32_t>(start);
  }
  void set_end(std::uint64_t end) {
    end_high_ = static_cast<std::uint8_t>(end >> 32);
    end_low_ = static_cast<std::uint32_t>(end);
  }

  bool operator==(const Node&) const = default;

 private:
  std::uint8_t start_high_ = 0;
  std::uint8_t end_high_ = 0;
  std::uint32_t start_low_ = 0;
  std::uint32_t end_low_ = 0;
};
static_assert(sizeof(Node) == 16);

using NodeList = std::vector<Node>;

// The nodes of one successful parse. The top-level nodes are nodes[0], nodes[nodes[0].next], ...
struct Tree {
  NodeList nodes;

  bool operator==(const Tree&) const = default;
};

// Receives the children of the entry rule's node, one complete subtree at a time and in order, from
// a parse that hands them over (see `Grammar::parse` with a sink), so that a caller can build from
// each and the parse need not hold them all.
class NodeSink {
 public:
  virtual ~NodeSink() = default;
  // `tree.nodes[index]` and its descendants, up to `tree.nodes[index].next`, are complete; the
  // rest of `tree` is the parse's work space. The sink may move `tree` away during the call but
  // puts it back unchanged.
  virtual void take(Tree& tree, std::uint32_t index) = 0;
  // What was taken so far came from a run that was given up: another run hands over again, or the
  // parse fails.
  virtual void reset() = 0;
};

// Hands the complete subtrees among `tree.nodes[first, last)` to `sink`, in order.
inline void hand_over(Tree& tree, std::size_t first, std::size_t last, NodeSink& sink) {
  for (std::size_t i = first; i < last; i = tree.nodes[i].next)
    sink.take(tree, static_cast<std::uint32_t>(i));
}

// The failure of a parse.
struct Error {
  std::uint64_t position = 0;
  std::uint64_t line = 1;
  std::uint64_t column = 1;
  std::vector<RuleId> expected;    // ascending, no duplicates
  std::vector<RuleId> unexpected;  // ascending, no duplicates
  std::string source_line;         // the line shown in the standard text
  bool too_deep = false;           // the parse hit the nesting bound ("nesting too deep")
  bool too_large = false;          // text or tree past its bound, or no memory ("text too large")

  bool operator==(const Error&) const = default;
};

// The nesting bound: rule calls nested deeper than this end the parse with `too_deep`. It keeps
// the deepest parse well inside a 1 MB stack, also under the sanitizers, and still allows
// expressions nested about 75 parentheses deep.
inline constexpr std::uint32_t kDefaultMaxDepth = 400;

// The node bound: `Node::next` and node views index the flat tree with 32 bits, so a parse whose
// tree would hold more nodes ends with `too_large` instead of wrapping (as one that runs out of
// memory does).
inline constexpr std::uint32_t kMaxNodes = 0xFFFFFFFF;

// The text bound: node offsets take 40 bits, so a longer text ends the parse with `too_large`
// before it starts, as one whose tree outgrows the node bound does.
inline constexpr std::uint64_t kMaxText = (std::uint64_t{1} << 40) - 1;

struct ParseOptions {
  std::uint32_t max_depth = kDefaultMaxDepth;
  std::uint32_t max_nodes = kMaxNodes;
  std::uint64_t max_text = kMaxText;  // the text bound; a larger value means `kMaxText`
  // The speed shortcuts: first-byte analysis, character loops, the small memo of successful calls.
  // Switching them off gives the same results, including where a bound is hit, more slowly; tests
  // and the fuzzer compare the two.
  bool first_sets = true;
  // Run the grammar's generated parser first, where it has one (see `CompiledParser`); only
  // together with `first_sets`, whose analysis it is built on. Off, the interpreter runs alone.
  bool compiled = true;
};

// Where a recording run can take up a parse that the parsing form of a generated parser did not
// accept (see `CompiledParser`): the parsing form of an entry that hands over (an entry that no
// rule calls, run with a sink) had just completed an attempt of the repetition that is item `item`
// (from 1; 0 for none) of the entry's body, at `position`, and no attempt before it lay past
// `reach`.
struct Resume {
  std::uint32_t item = 0;
  std::uint64_t position = 0;
  std::uint64_t reach = 0;
};

// A parser generated from the same rule lines at build time (see codegen.hpp), in two forms. Both
// take the interpreter's shortcuts, and both give up when a run comes within reach of the nesting
// bound (`depth_limit` rule levels); the interpreter then runs instead. Texts passed to them are at
// most `kMaxText` bytes long.
// - `parse` runs `entry` over `text` and returns true with exactly the nodes the interpreter makes,
//   false when the text does not parse (or it gave up). It records no attempts, so that a text that
//   parses pays next to nothing for errors. With a `sink`, an entry that no rule calls hands its
//   node's children over as they complete and keeps its node alone (see `Grammar::parse`), and
//   sets `resume` to its last checkpoint.
// - `attempts` runs `entry` again when `parse` did not accept the text, recording attempts as the
//   interpreter does and making no nodes, from the checkpoint `from` where that decides the
//   records (they all lie past `from.reach`), else from the start: it returns true with the error
//   the interpreter gives (see `syntax_error`), false when it gave up or the text parses after all.
struct CompiledParser {
  bool (*parse)(RuleId entry, std::string_view text, NodeList& nodes, std::uint32_t depth_limit,
                NodeSink* sink, Resume& resume) = nullptr;
  bool (*attempts)(RuleId entry, std::string_view text, std::uint32_t depth_limit,
                   const Resume& from, Error& error) = nullptr;
};

class Grammar {
 public:
  // Loads rule lines. Returns nullptr and describes the first problem in `problem` when the text is
  // not a valid grammar (unknown rule, bad number order, malformed expression).
  static std::unique_ptr<Grammar> load(std::string_view rule_lines, std::string& problem);

  ~Grammar();
  Grammar(const Grammar&) = delete;
  Grammar& operator=(const Grammar&) = delete;

  std::size_t rule_count() const;
  std::string_view rule_name(RuleId rule) const;
  RuleKind rule_kind(RuleId rule) const;
  std::optional<RuleId> find_rule(std::string_view name) const;

  // Runs `entry` once at offset 0 over `text`. Thread-safe: each call has its own state.
  std::variant<Tree, Error> parse(RuleId entry, std::string_view text) const;
  std::variant<Tree, Error> parse(RuleId entry, std::string_view text,
                                  const ParseOptions& options) const;
  // The same for an entry that makes a node, handing that node's children to `sink` instead of
  // keeping them: the tree returned holds the entry's node alone. A run may hand them over as it
  // goes, so only the child being parsed is held; when it then gives up for another run, the sink
  // is reset first. After an error, what the sink took is void.
  std::variant<Tree, Error> parse(RuleId entry, std::string_view text, const ParseOptions& options,
                                  NodeSink& sink) const;

  struct Impl;
  // The loaded form, for the parser generator (program.hpp).
  const Impl& impl() const { return *impl_; }

 private:
  friend std::unique_ptr<Grammar> load_builtin(std::string_view, CompiledParser);
  Grammar();
  std::variant<Tree, Error> parse_into(RuleId entry, std::string_view text,
                                       const ParseOptions& options, NodeSink* sink) const;
  std::unique_ptr<Impl> impl_;
};

// Line and column (both from 1) of a byte offset: a line feed, or a carriage return directly
// followed by one, ends a line; every other character, whatever its bytes, is one column.
struct Position {
  std::uint64_t line = 1;
  std::uint64_t column = 1;
};
Position locate(std::string_view text, std::uint64_t position);

// The line holding `position` as the error text shows it: line ends visualised as "␍"/"␊" when
// the character at the position is one, removed otherwise.
std::string shown_line(std::string_view text, std::uint64_t position);

// The error of a parse that failed with these attempt records: the attempt position, the positive
// and negative lists sorted without duplicates, and the line, column and shown line of the position.
Error syntax_error(std::string_view text, std::uint64_t position, std::vector<RuleId> positive,
                   std::vector<RuleId> negative);

// Loads rule lines built into the program, with the parser generated from them (or none). They
// were checked when the build generated their rule enumeration, so a problem here is a build
// defect, not an input problem: it stops the process.
std::unique_ptr<Grammar> load_builtin(std::string_view rule_lines,
                                      CompiledParser compiled = {});

// The standard six-line text of a parse error, naming rules through `grammar`.
std::string format_error(const Error& error, const Grammar& grammar);

}  // namespace vorn::peg
