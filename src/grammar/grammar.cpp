// The vorn grammar: its rule lines (vorn.peg, compiled in at build time) loaded once on the generic
// engine, together with the parser generated from them.
#include "grammar/grammar.hpp"

#include <memory>
#include <utility>

namespace vorn {
namespace {

// Loaded on first use, with the parser generated from the same rule lines.
const peg::Grammar& grammar() {
  static const std::unique_ptr<peg::Grammar> loaded =
      peg::load_builtin(vorn_rule_lines, {vorn_compiled_parser, vorn_compiled_attempts});
  return *loaded;
}

std::vector<Rule> to_rules(const std::vector<peg::RuleId>& ids) {
  std::vector<Rule> out;
  out.reserve(ids.size());
  for (peg::RuleId id : ids) out.push_back(static_cast<Rule>(id));
  return out;
}

std::vector<peg::RuleId> to_ids(const std::vector<Rule>& rules) {
  std::vector<peg::RuleId> out;
  out.reserve(rules.size());
  for (Rule r : rules) out.push_back(static_cast<peg::RuleId>(r));
  return out;
}

SyntaxError to_syntax_error(peg::Error&& e) {
  SyntaxError out;
  out.position = e.position;
  out.line = e.line;
  out.column = e.column;
  out.expected = to_rules(e.expected);
  out.unexpected = to_rules(e.unexpected);
  out.source_line = std::move(e.source_line);
  out.too_deep = e.too_deep;
  out.too_large = e.too_large;
  return out;
}

// Shows the engine's nodes to a FileItemSink as parse nodes: the engine's work space is moved into
// the view's tree for the call and back after it.
class ItemView final : public peg::NodeSink {
 public:
  ItemView(std::string_view text, std::uint64_t base, FileItemSink& to)
      : view_{{}, text, base}, to_(to) {}

  void take(peg::Tree& tree, std::uint32_t index) override {
    struct Back {
      peg::Tree& from;
      peg::Tree& to;
      ~Back() { std::swap(from, to); }
    } back{view_.tree, tree};
    std::swap(view_.tree, tree);
    to_.item(ParseNode(&view_, index));
  }
  void reset() override { to_.reset(); }

 private:
  ParseTree view_;
  FileItemSink& to_;
};

}  // namespace

std::string_view rule_name(Rule rule) {
  auto index = static_cast<std::size_t>(rule);
  return index < rule_count ? rule_names[index] : std::string_view();
}

const peg::Grammar& vorn_grammar() { return grammar(); }

std::variant<ParseTree, SyntaxError> GrammarParser::parse(Rule entry, std::string_view text) {
  auto result = grammar().parse(static_cast<peg::RuleId>(entry), text);
  if (auto* tree = std::get_if<peg::Tree>(&result)) return ParseTree{std::move(*tree), text, 0};
  return to_syntax_error(std::move(std::get<peg::Error>(result)));
}

std::optional<SyntaxError> GrammarParser::parse_file(std::string_view text, std::uint64_t base,
                                                     FileItemSink& sink) {
  ItemView view(text, base, sink);
  auto result =
      grammar().parse(static_cast<peg::RuleId>(Rule::file), text, peg::ParseOptions{}, view);
  if (auto* e = std::get_if<peg::Error>(&result)) return to_syntax_error(std::move(*e));
  return std::nullopt;
}

std::string format_syntax_error(const SyntaxError& error) {
  peg::Error e;
  e.position = error.position;
  e.line = error.line;
  e.column = error.column;
  e.expected = to_ids(error.expected);
  e.unexpected = to_ids(error.unexpected);
  e.source_line = error.source_line;
  e.too_deep = error.too_deep;
  e.too_large = error.too_large;
  return peg::format_error(e, grammar());
}

}  // namespace vorn
