// Parses each input from `file` and from `project_file`, checks the shape of every result, and
// checks that neither the shortcuts nor the generated parser change anything against plain
// interpretation: the generated parser must accept exactly what the interpreter accepts, with the
// same nodes, and give the interpreter's error (the whole of it) for what it does not accept.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "grammar/grammar.hpp"

namespace {

void fail(const char* what) {
  std::fprintf(stderr, "fuzz_parse: %s\n", what);
  std::abort();
}

void check_tree(const vorn::peg::Tree& tree, std::size_t size) {
  const auto& nodes = tree.nodes;
  if (nodes.empty() || nodes[0].next != nodes.size()) fail("not exactly one top node");
  if (nodes[0].start() != 0 || nodes[0].end() != size) fail("top node does not span the text");
  for (std::uint32_t i = 0; i < nodes.size(); ++i) {
    const auto& n = nodes[i];
    if (n.start() > n.end() || n.end() > size) fail("node span out of order");
    if (n.next <= i || n.next > nodes.size()) fail("bad subtree end");
    std::uint64_t at = n.start();
    for (std::uint32_t c = i + 1; c < n.next; c = nodes[c].next) {
      if (nodes[c].next > n.next) fail("child subtree leaves its parent");
      if (nodes[c].start() < at || nodes[c].end() > n.end())
        fail("child outside its parent or unordered");
      at = nodes[c].end();
    }
  }
}

// Takes subtrees and drops them.
struct Dropping final : vorn::peg::NodeSink {
  void take(vorn::peg::Tree&, std::uint32_t) override {}
  void reset() override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const vorn::peg::Grammar& grammar = vorn::vorn_grammar();
  vorn::peg::ParseOptions plain;
  plain.first_sets = false;
  vorn::peg::ParseOptions interpreter;
  interpreter.compiled = false;
  for (vorn::Rule entry : {vorn::Rule::file, vorn::Rule::project_file}) {
    const auto id = static_cast<vorn::peg::RuleId>(entry);
    auto result = grammar.parse(id, text);
    const auto reference = grammar.parse(id, text, plain);
    if (result != reference) fail("the default parse differs from plain interpretation");
    if (grammar.parse(id, text, interpreter) != reference) fail("first sets changed the result");
    vorn::peg::NodeList nodes;
    vorn::peg::Resume none;
    const bool accepted =
        vorn::vorn_compiled_parser(id, text, nodes, vorn::peg::kDefaultMaxDepth, nullptr, none);
    // Without the margin `parse` gives it, the generated parser may get through a text that the
    // interpreter finds too deep; it counts no more levels than the interpreter does.
    const auto* expected = std::get_if<vorn::peg::Tree>(&reference);
    const bool too_deep = !expected && std::get<vorn::peg::Error>(reference).too_deep;
    if (!too_deep && accepted != (expected != nullptr))
      fail("the generated parser and the interpreter disagree on acceptance");
    if (accepted && expected && nodes != expected->nodes) fail("the generated parser made other nodes");
    if (!accepted && !expected && !too_deep) {
      // From the start, and taken up at the last checkpoint of a run that hands over.
      vorn::peg::Error error;
      if (!vorn::vorn_compiled_attempts(id, text, vorn::peg::kDefaultMaxDepth, none, error))
        fail("the generated parser's recording form gave up below the bound");
      if (error != std::get<vorn::peg::Error>(reference))
        fail("the generated parser and the interpreter word the error differently");
      Dropping sink;
      vorn::peg::Resume resume;
      if (vorn::vorn_compiled_parser(id, text, nodes, vorn::peg::kDefaultMaxDepth, &sink, resume))
        fail("the generated parser accepts a text only when handing over");
      vorn::peg::Error taken_up;
      if (!vorn::vorn_compiled_attempts(id, text, vorn::peg::kDefaultMaxDepth, resume, taken_up) ||
          taken_up != error)
        fail("the recording form taken up at a checkpoint words the error differently");
    }
    if (auto* tree = std::get_if<vorn::peg::Tree>(&result)) {
      check_tree(*tree, size);
      continue;
    }
    auto parsed = vorn::GrammarParser::parse(entry, text);
    const auto& error = std::get<vorn::SyntaxError>(parsed);
    if (error.position > size) fail("error position past the end");
    if (error.too_large) fail("a small text too large");
    if (!error.too_deep && error.expected.empty()) fail("no expected rules");
    if (!error.unexpected.empty()) fail("unexpected rules with this grammar");
    std::string shown = vorn::format_syntax_error(error);
    if (shown.empty()) fail("empty error text");
  }
  return 0;
}
