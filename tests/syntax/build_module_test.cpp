// Module declarations: the frame, the block dispatch and the order in which elements accumulate.
#include "hand_tree.hpp"
#include "syntax/build_module.hpp"
#include "syntax/parse_source.hpp"
#include "parse_support.hpp"

#include <gtest/gtest.h>

#include <string>

namespace vorn {
namespace {

using test::hand_tree;
using test::module_of;

// Collects one string per item through the given accessor, so each list's order can be compared
// against an expected vector of names.
template <typename T, typename Name>
std::vector<std::string> names(const std::vector<T>& items, Name name) {
  std::vector<std::string> out;
  for (const T& item : items) out.push_back(name(item));
  return out;
}

TEST(BuildModule, OnlyANameIsAFreshModule) {
  constexpr std::string_view text = "\nmodule Empty {\n}\n";
  ModuleDef expected;
  expected.name = "Empty";
  expected.span = Span{1, 17, 2, 1};
  // Comparing against a default ModuleDef with only name and span set checks that every other
  // field stays empty.
  EXPECT_EQ(module_of(text), expected);
}

TEST(BuildModule, DocLinesNameAndSpan) {
  constexpr std::string_view text =
      "/// first\n"
      "///   word   \n"
      "module Amp {}\n";
  ModuleDef module = module_of(text);
  EXPECT_EQ(module.name, "Amp");
  // Each doc line loses its leading "///" and the blanks around its text; the span end 37 is 10 +
  // 14 bytes of doc lines plus the 13 of "module Amp {}".
  EXPECT_EQ(module.doc, (std::vector<std::string>{"first", "word"}));
  // The declaration starts at its first doc comment.
  EXPECT_EQ(module.span, (Span{0, 37, 1, 1}));
}

TEST(BuildModule, EveryBlockKindTwiceKeepsBlockOrder) {
  // Every block kind appears twice, the second round in reverse order, so each list must still
  // hold its first-round element first; the stereotype is declared twice as well.
  constexpr std::string_view text =
      "module M {\n"
      "  params {\n    p1: Float = 1\n  }\n"
      "  ports {\n    a1: input in\n  }\n"
      "  instances {\n    R1: Res\n    B1: block(kind: amp)\n    F1: flow_node(kind: start)\n"
      "    T1: net VCC\n  }\n"
      "  nets {\n    n1: power\n  }\n"
      "  connections {\n    c1 -> c2\n  }\n"
      "  bundles {\n    b1 == b2\n  }\n"
      "  style {\n    #R1 { color: red; }\n  }\n"
      "  flow {\n    F1 -> F2\n  }\n"
      "  notes {\n    n1: note \"x\"\n  }\n"
      "  calcs {\n    v1: var 1\n    f1: formula \"v1\"\n  }\n"
      "  figures {\n    g1: circle place: (0, 0) radius: 1\n  }\n"
      "  plots {\n    p1: plot {}\n  }\n"
      "  stereotype: flow_chart\n"
      // The second round, in another order.
      "  plots {\n    p2: plot {}\n  }\n"
      "  figures {\n    g2: circle place: (0, 0) radius: 1\n  }\n"
      "  calcs {\n    f2: formula \"v2\"\n    v2: var 2\n  }\n"
      "  notes {\n    n2: note \"y\"\n  }\n"
      "  flow {\n    F3 -> F4\n  }\n"
      "  style {\n    #R2 { color: blue; }\n  }\n"
      "  bundles {\n    b3 == b4\n  }\n"
      "  connections {\n    c3 -> c4\n  }\n"
      "  nets {\n    n2: ground\n  }\n"
      "  instances {\n    T2: net GND\n    F2: flow_node(kind: end)\n    B2: block(kind: amp)\n"
      "    R2: Res\n  }\n"
      "  ports {\n    a2: output out\n  }\n"
      "  params {\n    p2: Integer\n  }\n"
      "  stereotype: circuit\n"
      "}\n";
  ModuleDef module = module_of(text);
  using S = std::vector<std::string>;
  EXPECT_EQ(names(module.params, [](const ParamDef& p) { return p.name; }), (S{"p1", "p2"}));
  EXPECT_EQ(names(module.ports, [](const PortDef& p) { return p.name; }), (S{"a1", "a2"}));
  EXPECT_EQ(names(module.instances, [](const InstanceDef& i) { return i.name; }), (S{"R1", "R2"}));
  EXPECT_EQ(names(module.block_instances, [](const BlockInstance& i) { return i.name; }), (S{"B1", "B2"}));
  EXPECT_EQ(names(module.flow_nodes, [](const FlowNodeInstance& i) { return i.name; }), (S{"F1", "F2"}));
  EXPECT_EQ(names(module.net_taps, [](const NetTapInstance& i) { return i.id; }), (S{"T1", "T2"}));
  EXPECT_EQ(names(module.nets, [](const NetDef& n) { return n.name; }), (S{"n1", "n2"}));
  // Connection endpoints are a variant; the first endpoint of each connection here is a bare name,
  // which this reads.
  auto first_endpoint = [](const Connection& c) { return std::get<BareName>(c.endpoints.at(0)).name; };
  EXPECT_EQ(names(module.connections, first_endpoint), (S{"c1", "c3"}));
  EXPECT_EQ(names(module.bundle_connections, first_endpoint), (S{"b1", "b3"}));
  EXPECT_EQ(names(module.style_rules,
                  [](const ModuleStyleRule& r) { return std::get<ModuleStyleSelector::Id>(r.selector.value).name; }),
            (S{"R1", "R2"}));
  EXPECT_EQ(names(module.flow_edges, [](const FlowEdge& e) { return e.refs.at(0).name; }), (S{"F1", "F3"}));
  // circuit is 0, as the Stereotype cases show.
  EXPECT_EQ(module.stereotype, 0);  // the last declaration wins
  EXPECT_EQ(names(module.notes, [](const NoteDef& n) { return n.id; }), (S{"n1", "n2"}));
  EXPECT_EQ(names(module.figures, [](const FigureDef& f) { return f.id; }), (S{"g1", "g2"}));
  EXPECT_EQ(names(module.plots, [](const PlotDef& p) { return p.id; }), (S{"p1", "p2"}));
  // Within one calcs block, vars and formulas go to separate lists whatever their order, so v2 and
  // f2 still come second in theirs.
  EXPECT_EQ(names(module.calc_vars, [](const CalcVarDef& v) { return v.id; }), (S{"v1", "v2"}));
  EXPECT_EQ(names(module.calc_formulas, [](const CalcFormulaDef& f) { return f.id; }), (S{"f1", "f2"}));
}

TEST(BuildModule, Stereotype) {
  // No declaration gives 3; circuit, block_diagram and flow_chart give 0, 1 and 2; a later
  // declaration replaces an earlier one, even across another block.
  struct Case {
    std::string_view decls;
    std::uint8_t expected;
  } cases[] = {
      {"", 3},
      {"stereotype: circuit\n", 0},
      {"stereotype: block_diagram\n", 1},
      {"stereotype: flow_chart\n", 2},
      {"stereotype: flow_chart\nstereotype: circuit\n", 0},
      {"stereotype: circuit\nports {\n}\nstereotype: block_diagram\n", 1},
  };
  for (const Case& c : cases) {
    std::string text = "module M {\n" + std::string(c.decls) + "}\n";
    EXPECT_EQ(module_of(text).stereotype, c.expected) << c.decls;
  }
}

TEST(BuildModule, ModulesReachTheFileInOrder) {
  // The part declaration between the modules is not a module and does not enter modules.
  ParseResult result = parse_source("module A {}\npart P {}\nmodule B {\n}\n");
  ASSERT_EQ(result.ast.modules.size(), 2u);
  EXPECT_EQ(result.ast.modules[0].name, "A");
  EXPECT_EQ(result.ast.modules[1].name, "B");
  // B starts after the 12 bytes of "module A {}\n" and the 10 of "part P {}\n", at offset 22, and
  // ends after its closing brace at 34.
  EXPECT_EQ(result.ast.modules[1].span, (Span{22, 34, 3, 1}));
}

// Shapes the grammar never produces: stereotypes without or with an unknown value, an element
// without a block, and empty connection statements in two blocks.
TEST(BuildModuleHand, OddShapesAndE010Order) {
  // The text is 34 bytes; "M" is at 7 to 8, "circuit" at 23 to 30 and "x" at 31, the offsets the
  // hand-laid nodes point into.
  constexpr std::string_view text = "module M { stereotype: circuit x }";
  // Builds a module element holding a stereotype declaration, with a value node over the given
  // range only when with_value is set.
  auto stereotype = [](std::uint64_t value_start, std::uint64_t value_end, bool with_value) {
    test::HandNode decl{Rule::stereotype_decl, 11, 30, {}};
    if (with_value) decl.children.push_back({Rule::stereotype_value, value_start, value_end, {}});
    return test::HandNode{Rule::module_element, 11, 30, {decl}};
  };
  // Builds a module element whose block of the given rule holds one connection statement without
  // endpoints, one byte wide.
  auto block = [](Rule rule, std::uint64_t at) {
    return test::HandNode{Rule::module_element, at, at + 1,
                          {{rule, at, at + 1, {{Rule::connection_stmt, at, at + 1, {}}}}}};
  };
  ParseTree tree = hand_tree(text, {{Rule::module_def, 0, 34,
                                     {{Rule::type_name, 7, 8, {}},
                                      {Rule::module_element, 9, 10, {}},  // no block
                                      stereotype(0, 6, true),             // "module"
                                      block(Rule::bundles_block, 31),
                                      block(Rule::connections_block, 32),
                                      {Rule::identifier, 31, 32, {}},  // not an element: ignored
                                      {Rule::type_name, 23, 30, {}}}}});  // a later name replaces
  LineIndex lines = LineIndex::build(text);
  std::vector<SourceDiagnostic> diagnostics;
  // build_module runs on the hand tree directly, without the grammar, so shapes the grammar never
  // yields can be fed in.
  ModuleDef module = build_module(ParseNode(&tree, 0), lines, diagnostics);
  // The second type_name node, over "circuit", replaces the first over "M".
  EXPECT_EQ(module.name, "circuit");
  // The value "module" is no known stereotype, so the field stays at 3.
  EXPECT_EQ(module.stereotype, 3);
  EXPECT_EQ(module.span, (Span{0, 34, 1, 1}));
  EXPECT_TRUE(module.connections.empty());
  EXPECT_TRUE(module.bundle_connections.empty());
  // In block order: the bundles block came first.
  ASSERT_EQ(diagnostics.size(), 2u);
  // Each empty connection statement adds an E010 diagnostic and no connection; the span is the
  // statement's one byte at offset 31, column 32.
  EXPECT_EQ(diagnostics[0], (SourceDiagnostic{"empty connection statement", std::string("E010"),
                                              Span{31, 32, 1, 32}, 0, FindingKind::Other}));
  EXPECT_EQ(diagnostics[1].span, (Span{32, 33, 1, 33}));

  // A declaration without a value resets an earlier stereotype to none.
  ParseTree circuit = hand_tree(text, {{Rule::module_def, 0, 34, {stereotype(23, 30, true)}}});
  ParseTree reset = hand_tree(text, {{Rule::module_def, 0, 34, {stereotype(23, 30, true), stereotype(0, 0, false)}}});
  // The diagnostics vector is reused; these two builds add nothing, so its size stays 2.
  EXPECT_EQ(build_module(ParseNode(&circuit, 0), lines, diagnostics).stereotype, 0);
  EXPECT_EQ(build_module(ParseNode(&reset, 0), lines, diagnostics).stereotype, 3);
  EXPECT_EQ(diagnostics.size(), 2u);
}

}  // namespace
}  // namespace vorn
