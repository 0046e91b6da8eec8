// Ports, nets, module style rules and flow edges, built through the whole parse.
#include <string>
#include <string_view>

#include "hand_tree.hpp"
#include "syntax/ast.hpp"
#include "syntax/build_instance.hpp"
#include "syntax/build_nets_ports.hpp"
#include "syntax/parse_source.hpp"
#include "parse_support.hpp"

#include <gtest/gtest.h>

namespace vorn {
namespace {

using test::text_at;
using test::module_of;

// A nets block sits between the two ports blocks, and the third port's slot is too large for u32.
TEST(BuildNetsPorts, PortsOfSeveralBlocksAccumulate) {
  constexpr std::string_view text =
      "module M {\n"
      "  ports {\n"
      "    a: input in\n"
      "    b: Spi out left.2\n"
      "  }\n"
      "  nets {\n"
      "  }\n"
      "  ports {\n"
      "    c: power inout bottom.99999999999\n"
      "  }\n"
      "}\n";
  ModuleDef module = module_of(text);
  ASSERT_EQ(module.ports.size(), 3u);
  EXPECT_EQ(module.ports[0].name, "a");
  EXPECT_EQ(module.ports[0].port_type, "input");
  EXPECT_EQ(module.ports[0].direction, "in");
  EXPECT_FALSE(module.ports[0].side);
  // The port span covers only "a: input in", without the newline after it.
  EXPECT_EQ(text_at(text, module.ports[0].span), "a: input in");

  EXPECT_EQ(module.ports[1].port_type, "Spi");  // a bundle name
  EXPECT_EQ(module.ports[1].direction, "out");
  // "left.2" splits into the side name and the slot number 2.
  EXPECT_EQ(module.ports[1].side, (PortSide{"left", 2}));

  // A slot that does not read as u32 falls back to 1.
  EXPECT_EQ(module.ports[2].direction, "inout");
  EXPECT_EQ(module.ports[2].side, (PortSide{"bottom", 1}));
  EXPECT_EQ(module.ports[2].span.line, 9u);
}

// A one-digit slot's node takes in the blanks and comment after it; they are not read as digits.
TEST(BuildNetsPorts, SlotDigitsWithoutTrailingBlanksAndComment) {
  struct Case {
    const char* side_text;
    PortSide side;
  };
  const Case cases[] = {
      {"top.3 // note", {"top", 3}},
      {"left.3 ", {"left", 3}},
      {"left.3\t", {"left", 3}},
      {"right.7\t //note", {"right", 7}},
      {"bottom.12 // note", {"bottom", 12}},
      {"top.3", {"top", 3}},
      {"top.1 2", {"top", 1}},  // a blank between digits still does not read
  };
  // Each side text follows "d: input in" in a fresh module, so only the slot reading differs
  // between cases.
  for (const Case& c : cases) {
    const std::string text =
        std::string("module M {\n  ports {\n    d: input in ") + c.side_text + "\n  }\n}\n";
    ModuleDef module = module_of(text);
    ASSERT_EQ(module.ports.size(), 1u) << c.side_text;
    EXPECT_EQ(module.ports[0].side, c.side) << c.side_text;
  }
}

// The second net's name starts with "-" and its one-line body repeats both label_only and symbol;
// SDA's body spreads over several lines.
TEST(BuildNetsPorts, Nets) {
  constexpr std::string_view text =
      "module M {\n"
      "  nets {\n"
      "    VCC: power\n"
      "    -5V: power { label_only: true, label_only: false, symbol: a, symbol: b(n: 3) }\n"
      "    SDA: bidirectional {\n"
      "      label_only: true\n"
      "    }\n"
      "  }\n"
      "}\n";
  ModuleDef module = module_of(text);
  ASSERT_EQ(module.nets.size(), 3u);
  EXPECT_EQ(module.nets[0].name, "VCC");
  EXPECT_EQ(module.nets[0].electrical_type, "power");
  // A net without a body has no symbol and label_only false.
  EXPECT_FALSE(module.nets[0].symbol);
  EXPECT_FALSE(module.nets[0].label_only);
  EXPECT_EQ(module.nets[0].span.line, 3u);

  EXPECT_EQ(module.nets[1].name, "-5V");
  EXPECT_FALSE(module.nets[1].label_only);  // the later entry wins
  ASSERT_TRUE(module.nets[1].symbol);
  EXPECT_EQ(module.nets[1].symbol->name, "b");
  EXPECT_EQ(module.nets[1].symbol->params, (std::vector<SymbolTemplateParam>{{"n", 3}}));
  // The symbol span covers the name and its argument list.
  EXPECT_EQ(text_at(text, module.nets[1].symbol->span), "b(n: 3)");

  EXPECT_TRUE(module.nets[2].label_only);
  EXPECT_EQ(module.nets[2].electrical_type, "bidirectional");
}

TEST(BuildNetsPorts, StyleRules) {
  constexpr std::string_view text =
      "module M {\n"
      "  style {\n"
      "    #R1 { color: #ff0000; width:   2mm  ; }\n"
      "    Resistor { label: \"a b\"; label: \"c\"; }\n"
      "    * { }\n"
      "  }\n"
      "}\n";
  ModuleDef module = module_of(text);
  ASSERT_EQ(module.style_rules.size(), 3u);

  const ModuleStyleRule& id = module.style_rules[0];
  // "#R1" becomes an Id selector holding the name without the "#".
  EXPECT_EQ(id.selector.value, (ModuleStyleSelector{ModuleStyleSelector::Id{"R1"}}.value));
  ASSERT_EQ(id.declarations.size(), 2u);
  EXPECT_EQ(id.declarations[0].name, "color");
  // A "#" inside a declaration value stays part of the value.
  EXPECT_EQ(id.declarations[0].value, "#ff0000");
  EXPECT_EQ(id.declarations[1].value, "2mm");  // stored trimmed
  EXPECT_EQ(text_at(text, id.span).substr(0, 5), "#R1 {");

  const ModuleStyleRule& type = module.style_rules[1];
  // A bare name becomes a Type selector.
  EXPECT_EQ(type.selector.value, (ModuleStyleSelector{ModuleStyleSelector::Type{"Resistor"}}.value));
  ASSERT_EQ(type.declarations.size(), 2u);  // repeated names stay separate entries
  EXPECT_EQ(type.declarations[0].value, "\"a b\"");  // quotes kept

  const ModuleStyleRule& all = module.style_rules[2];
  // "*" gives the Universal selector, and the empty braces give no declarations.
  EXPECT_TRUE(std::holds_alternative<ModuleStyleSelector::Universal>(all.selector.value));
  EXPECT_TRUE(all.declarations.empty());
}

TEST(BuildNetsPorts, FlowEdges) {
  // The first edge chains four refs with labelled and unlabelled arrows; the second flow block's
  // edge comes after the first block's two.
  constexpr std::string_view text =
      "module M {\n"
      "  flow {\n"
      "    start -> {yes} check.ok -> {\"go on\"} done -> end\n"
      "    a -> b\n"
      "  }\n"
      "  flow {\n"
      "    c -> {  \"x\"  } d\n"
      "  }\n"
      "}\n";
  ModuleDef module = module_of(text);
  ASSERT_EQ(module.flow_edges.size(), 3u);

  const FlowEdge& chain = module.flow_edges[0];
  // A chain of n arrows has n + 1 refs, here 3 arrows and 4 refs.
  ASSERT_EQ(chain.refs.size(), 4u);
  EXPECT_EQ(chain.refs[0].name, "start");
  EXPECT_EQ(chain.refs[1].name, "check.ok");
  EXPECT_EQ(text_at(text, chain.refs[1].span), "check.ok");
  EXPECT_EQ(chain.refs[3].name, "end");
  ASSERT_EQ(chain.arrows.size(), 3u);
  EXPECT_EQ(chain.arrows[0].label, "yes");     // an unquoted label stays as written
  EXPECT_EQ(chain.arrows[1].label, "go on");   // a quoted label loses its quotes
  EXPECT_EQ(chain.arrows[2].label, std::nullopt);
  // An arrow span covers the arrow and its label braces.
  EXPECT_EQ(text_at(text, chain.arrows[0].span), "-> {yes}");
  EXPECT_EQ(chain.span.line, 3u);
  // The edge span starts at its first ref, column 5 after four blanks.
  EXPECT_EQ(chain.span.column, 5u);

  EXPECT_EQ(module.flow_edges[1].refs.size(), 2u);
  // The blanks around the quoted label inside the braces are dropped along with the quotes.
  EXPECT_EQ(module.flow_edges[2].arrows[0].label, "x");
}

// Shapes the grammar never produces: an edge without refs is dropped, the edges around it stay; a
// port with only a name; a selector without a kind is universal.
TEST(BuildNetsPorts, HandBuiltShapes) {
  // The hand trees below point into this 8-byte text: "a" at 0, the arrow at 2 to 4, "b" at 5 and
  // "p" at 7.
  constexpr std::string_view text = "a -> b p";
  LineIndex lines = LineIndex::build(text);
  const test::HandNode ref_a{Rule::flow_ref, 0, 1, {}};
  const test::HandNode arrow{Rule::flow_arrow, 2, 4, {}};
  ParseTree flow = test::hand_tree(
      text, {{Rule::flow_block, 0, 6,
              {{Rule::flow_edge, 0, 1, {ref_a}},
               {Rule::flow_edge, 2, 4, {arrow, arrow}},
               {Rule::flow_edge, 0, 6, {ref_a, arrow, {Rule::flow_ref, 5, 6, {}}}}}}});
  // Of the three edges, the one holding only arrows is dropped, and the one with a single ref
  // stays with no arrows.
  std::vector<FlowEdge> edges = build_flow(ParseNode(&flow, 0), lines);
  ASSERT_EQ(edges.size(), 2u);
  // FlowEdge lists refs, arrows and span; this one-ref edge's span equals that ref's.
  EXPECT_EQ(edges[0], (FlowEdge{{{"a", Span{0, 1, 1, 1}}}, {}, Span{0, 1, 1, 1}}));
  EXPECT_EQ(edges[1].refs.size(), 2u);

  ParseTree ports = test::hand_tree(
      text, {{Rule::ports_block, 0, 8,
              {{Rule::port_def, 7, 8, {{Rule::port_name, 7, 8, {{Rule::identifier, 7, 8, {}}}}}}}}});
  // A port with only a name gets empty type and direction and no side; offset 7 is column 8.
  EXPECT_EQ(build_ports(ParseNode(&ports, 0), lines),
            (std::vector<PortDef>{{"p", "", "", std::nullopt, Span{7, 8, 1, 8}}}));

  ParseTree style = test::hand_tree(
      text, {{Rule::module_style_block, 0, 8,
              {{Rule::module_style_rule, 0, 8, {{Rule::module_style_selector, 0, 1, {}}}}}}});
  std::vector<ModuleStyleRule> rules = build_module_style(ParseNode(&style, 0), lines);
  ASSERT_EQ(rules.size(), 1u);
  // A selector node with no child is read as universal, and a rule without declarations keeps an
  // empty list.
  EXPECT_EQ(rules[0], (ModuleStyleRule{{ModuleStyleSelector::Universal{}}, {}, Span{0, 8, 1, 1}}));
}

}  // namespace
}  // namespace vorn
