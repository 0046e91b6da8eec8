// One module that draws, plots and calculates: every figure primitive with patterns, mirrors and
// hints, a plot with every property, calcs, a stereotype and a flow block. It must parse, hold
// every node kind of these elements, and give the raw texts and entries the extents their rules
// define; cut short anywhere, it must fail the same way with and without the first-set shortcut.
#include <set>
#include <string>
#include <vector>

#include "grammar/grammar.hpp"
#include "tree_text.hpp"

namespace vorn::test {
namespace {

class DrawingBoard : public ::testing::Test {
 protected:
  void SetUp() override {
    text_ = read_fixture("periphery/drawing_board.vorn");
    ASSERT_FALSE(text_.empty());
    auto result = GrammarParser::parse(Rule::file, text_);
    if (auto* error = std::get_if<SyntaxError>(&result)) FAIL() << format_syntax_error(*error);
    tree_ = std::get<ParseTree>(std::move(result));
  }

  // The texts of every node of `rule`, in source order.
  std::vector<std::string> texts_of(Rule rule) const {
    std::vector<std::string> out;
    for (std::uint32_t i = 0; i < tree_.tree.nodes.size(); ++i) {
      ParseNode node(&tree_, i);
      if (node.rule() == rule) out.emplace_back(node.text());
    }
    return out;
  }

  std::string text_;
  ParseTree tree_;
};

TEST_F(DrawingBoard, HoldsEveryNodeKindOfItsElements) {
  std::set<Rule> seen;
  for (std::uint32_t i = 0; i < tree_.tree.nodes.size(); ++i)
    seen.insert(ParseNode(&tree_, i).rule());
  for (auto r = static_cast<std::uint16_t>(Rule::figures_block);
       r <= static_cast<std::uint16_t>(Rule::flow_ref); ++r) {
    EXPECT_TRUE(seen.count(static_cast<Rule>(r))) << rule_name(static_cast<Rule>(r));
  }

  // Each figure's primitive, in order: all thirteen kinds.
  std::vector<std::string> kinds;
  for (std::uint32_t i = 0; i < tree_.tree.nodes.size(); ++i) {
    ParseNode node(&tree_, i);
    if (node.rule() == Rule::figure_primitive)
      kinds.emplace_back(rule_name((*node.children().begin()).rule()));
  }
  EXPECT_EQ(kinds,
            (std::vector<std::string>{
                "figure_rect_kw", "figure_line", "figure_circle", "figure_ellipse", "figure_arc",
                "figure_arrow", "figure_text_kw", "figure_triangle", "figure_polygon",
                "figure_polyline", "figure_parametric", "figure_parametric", "figure_pattern",
                "figure_pattern", "figure_mirror", "figure_mirror"}));
  EXPECT_EQ(
      texts_of(Rule::figure_hint),
      (std::vector<std::string>{"z: -1", "rot: 90", "lock: group_locked", "interactive: false",
                                "visible: true", "style { fill: #ffcc00; stroke_width: 0.5; }",
                                "place: (80, 20)", "interactive: true"}));
  EXPECT_EQ(texts_of(Rule::figure_point_entry).size(), 7u);
  EXPECT_EQ(texts_of(Rule::plot_def).size(), 2u);
  EXPECT_EQ(texts_of(Rule::plot_property).size(), 11u);
  EXPECT_EQ(texts_of(Rule::calc_var_def).size(), 3u);
  EXPECT_EQ(texts_of(Rule::calc_formula_def).size(), 2u);
  EXPECT_EQ(texts_of(Rule::stereotype_value), (std::vector<std::string>{"flow_chart"}));
}

TEST_F(DrawingBoard, RawTextsAndEntriesHaveTheirExtents) {
  EXPECT_EQ(
      texts_of(Rule::axis_range_expr),
      (std::vector<std::string>{"0", "10e-3", "linear", "-0.2 ", "1.2  // volts", "0", "100"}));
  EXPECT_EQ(texts_of(Rule::trace_expr), (std::vector<std::string>{"v(out) ", "i(in) * 1e3 ", "1"}));
  EXPECT_EQ(
      texts_of(Rule::trace_def),
      (std::vector<std::string>{"vout: y = v(out) label: \"Vout\" style { stroke: #0055ff; }\n",
                                "iin: y = i(in) * 1e3 y2: true\n", "ref:y=1\n"}));
  EXPECT_EQ(
      texts_of(Rule::sample_entry),
      (std::vector<std::string>{"(0, 0)", "(0.001, 0.63)", "2, 0.86", "3, 0.95", "(-1, -0.5)"}));
  EXPECT_EQ(texts_of(Rule::plot_def),
            (std::vector<std::string>{
                text_.substr(text_.find("response: plot"),
                             text_.find("overview:") - text_.find("response: plot")),
                "overview: plot {}\n"}));
  EXPECT_EQ(texts_of(Rule::calc_entry),
            (std::vector<std::string>{
                "r: var 10k type: Ohm label_pos: right\n",
                "c: var 4.7n\n      type: Farad\n      place: (140, 70) lock: unlocked\n",
                "n: var 3 type: Float visible: false\n",
                "tau: formula \"r * c\" display: \"tau = {}\"\n      place: U1.out(0, 5) style { "
                "color: #333333; }\n",
                "fc: formula \"1 / (2 * pi * tau)\"\n  ",
            }));
  EXPECT_EQ(texts_of(Rule::flow_edge),
            (std::vector<std::string>{"start -> {go} measure -> {\"settled?\"} decide",
                                      "decide.yes -> report ", "decide.no -> measure   // retry",
                                      "report ->done"}));
  // A parametric curve without "connect:" covers its comment; its definition the hint below it
  // and the comment-only line after that.
  EXPECT_EQ(texts_of(Rule::figure_parametric)[1],
            "parametric x: \"cos(t)\" y: \"sin(t)\" t: (0, 6.28, 0.1)  // closed by itself");
  EXPECT_EQ(texts_of(Rule::figure_def)[11],
            "loop: parametric x: \"cos(t)\" y: \"sin(t)\" t: (0, 6.28, 0.1)  // closed by itself\n"
            "      place: (80, 20)\n    // Copies.\n");
}

// Every cut of the text that fails names at least one expected rule and no unexpected one, and the
// first-set shortcut answers exactly as plain interpretation does.
TEST_F(DrawingBoard, CutsFailAlikeWithAndWithoutTheShortcut) {
  const peg::Grammar& grammar = vorn_grammar();
  peg::ParseOptions plain;
  plain.first_sets = false;
  const auto entry = static_cast<peg::RuleId>(Rule::file);
  std::size_t cuts = 0;
  for (std::size_t at = 0; at < text_.size(); ++at) {
    // Every line end and every fifth byte: enough to end inside every kind of element.
    if (text_[at] != '\n' && at % 5 != 0) continue;
    std::string cut = text_.substr(0, at);
    auto fast = grammar.parse(entry, cut);
    auto slow = grammar.parse(entry, cut, plain);
    ASSERT_EQ(fast.index(), slow.index()) << at;
    if (fast.index() == 0) continue;  // a cut right after a complete module parses
    const auto& a = std::get<peg::Error>(fast);
    const auto& b = std::get<peg::Error>(slow);
    EXPECT_EQ(a.position, b.position) << at;
    EXPECT_EQ(a.expected, b.expected) << at;
    EXPECT_FALSE(a.expected.empty()) << at;
    EXPECT_TRUE(a.unexpected.empty()) << at;
    EXPECT_LE(a.position, cut.size()) << at;
    ++cuts;
  }
  EXPECT_GT(cuts, 500u);
}

}  // namespace
}  // namespace vorn::test
