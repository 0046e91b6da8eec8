// Nets, module style, block and flow elements and net taps of whole modules, through parse_source
// and build_ir, with their findings in order.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/build_ir.hpp"
#include "model/lower_diagram.hpp"
#include "model/lower_nets.hpp"
#include "model_support.hpp"

// After the project headers: <signal.h>, pulled in by gtest, defines a macro `si_value`.
#include <gtest/gtest.h>

namespace vorn {
namespace {

using test::render;
using test::span_for;

// The design model of `text`, which must parse without findings. `edit` may first change the
// syntax tree where the grammar rules a value out.
IrFile lowered(std::string_view text, void (*edit)(AstFile&) = nullptr) {
  // Parsing runs first and must report nothing, so the expected lists in the tests below hold only
  // the findings that build_ir adds.
  ParseResult parsed = parse_source(text);
  // The streamed message is built only when the expectation fails, which is when the list is
  // non-empty, so reading element 0 stays inside the list.
  EXPECT_TRUE(parsed.diagnostics.empty()) << text << "\n" << parsed.diagnostics[0].message;
  // The edit runs between parsing and building, so build_ir sees values that the grammar itself
  // would never produce.
  if (edit != nullptr) edit(parsed.ast);
  return build_ir(parsed.ast, text);
}

// The grammar accepts only electrical type keywords for nets.
void second_net_unknown(AstFile& ast) {
  // The second net gets a type word outside the electrical keywords. build_ir then reports E100
  // for it and drops that net, while taps that name it stay.
  ast.modules.at(0).nets.at(1).electrical_type = "battery";
}
void first_net_unknown(AstFile& ast) {
  // Same edit on the first net. The "order of the steps" case uses it to show that the net type
  // finding comes before every other finding.
  ast.modules.at(0).nets.at(0).electrical_type = "weird";
}

// A module whose instances block holds `instances` and whose other blocks follow as written.
std::string module_with(std::string_view instances, std::string_view rest = {}) {
  return "module M {\n  instances {\n" + std::string(instances) + "\n  }\n" + std::string(rest) +
         "}\n";
}

// The word list E_BD_003 appends after "expected one of: ", in this order. The findings below
// compare against it verbatim.
constexpr std::string_view block_list =
    "rect, rounded_rect, circle, hexagon, cloud, parallelogram, actor, database, cylinder, queue, "
    "antenna, "
    "display_monitor, sensor, server, storage_disk, oscillator_block, signal_generator, "
    "clock_source, noise_source";
// The same for E_BD_004 and flow_node shapes.
constexpr std::string_view flow_list =
    "start, end, process, decision, io, subprocess, connector, document, delay, manual";

TEST(LowerDiagram, Findings) {
  // Each expected finding is rendered as "code|message|line:column", in the order build_ir reports
  // them. `edit` defaults to none.
  struct Case {
    std::string_view name;
    std::string text;
    std::vector<std::string> findings;
    void (*edit)(AstFile&) = nullptr;
  };
  // The prefix shared by the unknown-shape messages. The position they quote, 3:11, is that of the
  // `shape:` argument, not of the instance.
  const std::string unknown_block =
      "unknown block shape `triangle` for instance `B1`; expected one of: ";
  // The cases pin these rules down. A block or flow node without `shape:` reports only that, even
  // with `rot:` or `mirror:`. `rot: 0` and any mirror word still give E_BD_005. Of two `shape:`
  // arguments, the first is judged. A bare `F1` in connections is reported, but `F1.x` is not.
  // Bundles are not checked. A tap of a net dropped for its type is not an unknown net. The last
  // case groups findings by step, not by line: net types, block shapes, flow shapes, connections,
  // flow, then taps.
  const Case cases[] = {
      {"accepted block", module_with("B1: block(shape: rect, label: \"Power\")"), {}},
      {"unknown block shape",
       module_with("B1: block(shape: triangle)"),
       {"E_BD_003|" + unknown_block + std::string(block_list) + "|3:11"}},
      {"block without shape reports only that",
       module_with("B1: block(label: x) rot: 90 mirror: horizontal"),
       {"E_BD_003|block `B1` requires a `shape:` argument (e.g. `shape: rect`)|3:1"}},
      {"block with unknown shape, rotation and mirror",
       module_with("B1: block(shape: triangle) rot: 90 mirror: horizontal"),
       {"E_BD_003|" + unknown_block + std::string(block_list) + "|3:11",
        "E_BD_005|block `B1` does not support `rot:`; block primitives are orientation-fixed at "
        "the block-diagram "
        "abstraction. Use `place:` to move it instead.|3:1",
        "E_BD_005|block `B1` does not support `mirror:`; block primitives are symmetric at the "
        "block-diagram "
        "abstraction.|3:1"}},
      {"rotation 0 and any mirror word count",
       module_with("B1: block(shape: rect) rot: 0 mirror: vertical"),
       {"E_BD_005|block `B1` does not support `rot:`; block primitives are orientation-fixed at "
        "the block-diagram "
        "abstraction. Use `place:` to move it instead.|3:1",
        "E_BD_005|block `B1` does not support `mirror:`; block primitives are symmetric at the "
        "block-diagram "
        "abstraction.|3:1"}},
      {"the first shape argument is judged",
       module_with("B1: block(shape: box, shape: cloud)"),
       {"E_BD_003|unknown block shape `box` for instance `B1`; expected one of: " +
        std::string(block_list) + "|3:11"}},
      {"flow node shapes",
       module_with("F1: flow_node(shape: decision)\nF2: flow_node(shape: rect)"),
       {"E_BD_004|flow_node shape `rect` is not part of the flow vocabulary; expected one of: " +
        std::string(flow_list) + "|4:15"}},
      {"flow node without shape",
       module_with("F1: flow_node(label: \"go\") rot: 90"),
       {"E_BD_004|flow_node `F1` requires a `shape:` argument (e.g. `shape: start`)|3:1"}},
      {"flow node rotation and mirror",
       module_with("F1: flow_node(shape: end) rot: 0 mirror: vertical"),
       {"E_BD_005|flow_node `F1` does not support `rot:`; flow shapes are orientation-fixed. Use "
        "`place:` to move "
        "it instead.|3:1",
        "E_BD_005|flow_node `F1` does not support `mirror:`; flow shapes are symmetric / "
        "directionally fixed.|3:1"}},
      {"flow node in connections",
       module_with("F1: flow_node(shape: start)",
                   "  connections {\n    U1.A -> F1\n    F1.x -> y\n  }\n"),
       {"E_BD_001|flow_node `F1` cannot appear in a connections block; use `flow { ... }` for flow "
        "transitions|6:13"}},
      {"flow node in a bundles block is not looked at",
       module_with("F1: flow_node(shape: start)", "  bundles {\n    U1.A -> F1\n  }\n"),
       {}},
      {"electrical pin in flow",
       module_with("", "  flow {\n    U1.out -> end\n  }\n"),
       {"E_BD_002|electrical pin `U1.out` cannot appear in a flow block; use `connections { ... }` "
        "for electrical "
        "connections|6:5"}},
      {"net taps",
       module_with("T1: net GND\nT2: net VBAT\nT3: net NOPE",
                   "  nets {\n    GND: ground\n    VBAT: power\n  }\n"),
       {"E100|unknown electrical type: battery|9:5",
        "E_NET_TAP_UNKNOWN_NET|net tap `T3` references net `NOPE` which is not declared in nets { "
        "}|5:1"},
       second_net_unknown},
      {"order of the steps",
       module_with("T1: net NOPE\nF1: flow_node(shape: rect)\nB1: block(shape: x)",
                   "  flow {\n    a.b -> c\n  }\n  connections {\n    F1 -> U1.A\n  }\n  nets {\n  "
                   "  N: ground\n  }\n"),
       {"E100|unknown electrical type: weird|14:5",
        "E_BD_003|unknown block shape `x` for instance `B1`; expected one of: " +
            std::string(block_list) + "|5:11",
        "E_BD_004|flow_node shape `rect` is not part of the flow vocabulary; expected one of: " +
            std::string(flow_list) + "|4:15",
        "E_BD_001|flow_node `F1` cannot appear in a connections block; use `flow { ... }` for flow "
        "transitions|11:5",
        "E_BD_002|electrical pin `a.b` cannot appear in a flow block; use `connections { ... }` "
        "for electrical "
        "connections|8:5",
        "E_NET_TAP_UNKNOWN_NET|net tap `T1` references net `NOPE` which is not declared in nets { "
        "}|3:1"},
       first_net_unknown},
  };
  // Each case parses and builds its own text, with its own edit.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Comparing rendered strings checks code, message, position and order in one assertion.
    EXPECT_EQ(render(lowered(c.text, c.edit).diagnostics), c.findings);
  }
}

// The spans behind the three findings differ. The unknown shape points at the `shape:` argument,
// the unsupported rotation at the whole instance, and the flow finding at the pin reference alone.
TEST(LowerDiagram, FindingSpans) {
  const std::string text =
      module_with("B1: block(shape: triangle) rot: 90", "  flow {\n    U1.out -> end\n  }\n");
  const IrFile file = lowered(text);
  // ASSERT stops the test before indexing if the count differs.
  ASSERT_EQ(file.diagnostics.size(), 3u);
  EXPECT_EQ(file.diagnostics[0].span, span_for(text, "shape: triangle"));
  EXPECT_EQ(file.diagnostics[1].span, span_for(text, "B1: block(shape: triangle) rot: 90"));
  EXPECT_EQ(file.diagnostics[2].span, span_for(text, "U1.out"));
}

TEST(LowerDiagram, BlocksAndFlowNodes) {
  const std::string text = module_with(
      "B1: block(shape: rect, label: \"Power\") {\n"
      "  ports {\n"
      "    vin: power in left.1\n"
      "    bus: Spi out\n"
      "    x: foo in\n"
      "    y: output in\n"  // direction "sideways"
      "  }\n"
      "} place: (3, 4) rot: 90 mirror: both lock: layout_locked style { fill: blue; }\n"
      "B2: block(shape: box, shape: cloud, label: a, label: b)\n"
      "F1: flow_node(shape: decision, label: \"Go?\") place: U1(1, 2)\n"
      "F2: flow_node(text: x)");
  ParseResult parsed = parse_source("bundle Spi {\n}\n" + text);
  ASSERT_TRUE(parsed.diagnostics.empty()) << parsed.diagnostics[0].message;
  // Port index 3 is `y`. Replacing its `in` with a word the grammar rejects shows how other
  // direction words lower.
  parsed.ast.modules.at(0).block_instances.at(0).ports.at(3).direction = "sideways";
  const IrFile file = build_ir(parsed.ast, {});
  const IrModule& m = file.modules.at(0);
  ASSERT_EQ(m.blocks.size(), 2u);
  const IrBlock& b1 = m.blocks[0];
  EXPECT_EQ(b1.shape, "rect");
  EXPECT_EQ(b1.label, std::optional<std::string>("Power"));
  // Other direction words give InOut, a bad type drops the port silently, and no port has a side.
  EXPECT_EQ(b1.ports, (std::vector<IrPort>{
                          {"vin", PortDirection::In, PinType::Power, std::nullopt, std::nullopt},
                          {"bus", PortDirection::Out, PinType::Bidirectional, "Spi", std::nullopt},
                          {"y", PortDirection::InOut, PinType::Output, std::nullopt, std::nullopt},
                      }));
  // B1's written `rot: 90` and `mirror: both` do not reach the placement, which holds Absent for
  // both next to the target and the coordinates 3, 4.
  EXPECT_EQ(
      b1.placement,
      (IrPlacement{
          PlaceTarget{PlaceTarget::Absolute{}}, 3, 4, Rotation::Absent, MirrorMode::Absent, {}}));
  EXPECT_EQ(b1.lock, LockLevel::LayoutLocked);
  EXPECT_EQ(b1.span.value().line, 5u);
  EXPECT_EQ(m.blocks[1].shape, "cloud");  // the last shape is stored
  // Labels follow the same rule as shapes: the last one written is kept. The E_BD_003 finding
  // counted below concerns the first shape, `box`.
  EXPECT_EQ(m.blocks[1].label, std::optional<std::string>("b"));

  ASSERT_EQ(m.flow_nodes.size(), 2u);
  // The flow node's placement targets instance U1 at 1, 2. Its span is copied from the result
  // because only the other fields are under test.
  EXPECT_EQ(m.flow_nodes[0], (IrFlowNode{"F1", "decision", "Go?", m.flow_nodes[0].span,
                                         IrPlacement{PlaceTarget{PlaceTarget::Instance{"U1"}},
                                                     1,
                                                     2,
                                                     Rotation::Absent,
                                                     MirrorMode::Absent,
                                                     {}},
                                         LockLevel::Absent}));
  // Without a `shape:` argument the node is still lowered, with an empty shape. Its `text:`
  // argument does not become a label.
  EXPECT_EQ(m.flow_nodes[1].shape, "");
  EXPECT_EQ(m.flow_nodes[1].label, std::nullopt);
  // Findings: B2's box (E_BD_003), B1's rotation and mirror (E_BD_005) and F2's missing shape.
  EXPECT_EQ(file.diagnostics.size(), 4u);
}

// A chain `a -> b -> c` lowers to one edge per arrow, each joining neighbouring references. The
// `{...}` after an arrow becomes that edge's label, with quotes removed: `{"go on"}` gives `go
// on`.
TEST(LowerDiagram, FlowTransitions) {
  const std::string text = module_with("",
                                       "  flow {\n    start -> {yes} check -> {\"go on\"} done -> "
                                       "end\n    a -> b\n    U1.out -> end\n  }\n");
  const IrFile file = lowered(text);
  const IrModule& m = file.modules.at(0);
  // Each transition carries its arrow's span.
  const std::vector<FlowEdge> chains = test::module_of(text).flow_edges;
  // One chain per line inside the flow block.
  ASSERT_EQ(chains.size(), 3u);
  const std::vector<IrFlowEdge> expected = {
      {"start", "check", "yes", chains[0].arrows.at(0).span},
      {"check", "done", "go on", chains[0].arrows.at(1).span},
      {"done", "end", std::nullopt, chains[0].arrows.at(2).span},
      {"a", "b", std::nullopt, chains[1].arrows.at(0).span},
      {"U1.out", "end", std::nullopt, chains[2].arrows.at(0).span},
  };
  EXPECT_EQ(m.flow_edges, expected);
  // An arrow's span covers the arrow together with its label, `-> {yes}`.
  EXPECT_EQ(chains[0].arrows[0].span, span_for(text, "-> {yes}"));
}

TEST(LowerDiagram, TransitionsTakeTheShorterOfRefsAndArrows) {
  // lower_flow_edges makes min(refs - 1, arrows) edges from a chain. Edge i joins refs[i] to
  // refs[i+1] and takes arrow i's first field as its label. For example, 3 refs and 5 arrows give
  // 2 edges, 3 refs and 1 arrow give 1, and one ref or none gives nothing whatever the arrows.
  const auto edges = [](std::size_t refs, std::size_t arrows) {
    FlowEdge edge;
    for (std::size_t i = 0; i < refs; ++i)
      edge.refs.push_back(FlowRef{"n" + std::to_string(i), {}});
    for (std::size_t i = 0; i < arrows; ++i)
      edge.arrows.push_back(FlowArrow{"a" + std::to_string(i), {}});
    return lower_flow_edges({edge});
  };
  EXPECT_EQ(edges(3, 1), (std::vector<IrFlowEdge>{{"n0", "n1", "a0", Span{}}}));
  EXPECT_TRUE(edges(1, 0).empty());
  EXPECT_TRUE(edges(1, 2).empty());
  EXPECT_TRUE(edges(0, 3).empty());
  EXPECT_EQ(edges(3, 5).size(), 2u);
}

TEST(LowerDiagram, NetsStyleAndNetTaps) {
  const std::string text = module_with(
      "T1: net +3V3 { symbol: conn(pins: 4), label_offset: (1.5, -2) } place: (5, 6) rot: 180 "
      "mirror: both lock: "
      "unlocked style { color: #ff0000; width: 1.5 mm; }\n"
      "T2: net BAD",
      "  nets {\n    +3V3: power { label_only: true, symbol: vcc(h: 2) }\n    BAD: ground\n    "
      "GND: ground\n  }\n"
      "  style {\n    #R1 { color: #ff0000; width: 2mm; }\n    Resistor { label: \"a b\"; }\n    * "
      "{ w: 1.5 mm; }\n"
      "  }\n");
  const IrFile file = lowered(text, second_net_unknown);
  const IrModule& m = file.modules.at(0);
  EXPECT_EQ(render(file.diagnostics),
            (std::vector<std::string>{"E100|unknown electrical type: battery|8:5"}));
  // `label_only` and the symbol in the net's body reach the net. GND, written without a body, has
  // neither.
  EXPECT_EQ(m.nets, (std::vector<IrNet>{
                        {"+3V3", PinType::Power, SymbolRef{"vcc", {{"h", 2}}}, true},
                        {"GND", PinType::Ground, std::nullopt, false},
                    }));

  ASSERT_TRUE(m.style);
  // `#R1` becomes an id selector, a type name a type selector, and `*` the universal one.
  // `#ff0000` gains an alpha of ff, giving 0xff0000ff, and `2mm` becomes the number 2.
  // Declarations written `1.5 mm`, with a space before the unit, are absent both here in the
  // universal rule and in T1's style below.
  const Stylesheet expected_style{{
                                      {StyleSelector{StyleSelector::Id{"R1"}},
                                       {{"color", StyleValue{StyleValue::Color{0xff0000ffu}}},
                                        {"width", StyleValue{StyleValue::Number{2.0}}}}},
                                      {StyleSelector{StyleSelector::Type{"Resistor"}},
                                       {{"label", StyleValue{StyleValue::String{"a b"}}}}},
                                      {StyleSelector{StyleSelector::Universal{}}, {}},
                                  },
                                  {}};
  EXPECT_EQ(*m.style, expected_style);

  ASSERT_EQ(m.net_taps.size(), 2u);  // a tap of a net dropped for its type still counts
  const IrNetTap& t1 = m.net_taps[0];
  EXPECT_EQ(t1.id, "T1");
  EXPECT_EQ(t1.net, "+3V3");
  ASSERT_TRUE(t1.span);
  // The tap's span starts at its id, found by offset in the text.
  EXPECT_EQ(t1.span->start, text.find("T1: net"));
  EXPECT_EQ(t1.span->line, 3u);
  // Unlike a block, a net tap keeps its rotation and mirror, both in the placement and in the
  // separate fields checked after it.
  EXPECT_EQ(
      t1.placement,
      (IrPlacement{
          PlaceTarget{PlaceTarget::Absolute{}}, 5, 6, Rotation::Deg180, MirrorMode::Both, {}}));
  EXPECT_EQ(t1.rotation, Rotation::Deg180);
  EXPECT_EQ(t1.mirror, MirrorMode::Both);
  EXPECT_EQ(t1.lock, LockLevel::Unlocked);
  EXPECT_EQ(t1.style,
            (std::vector<StyleDeclaration>{{"color", StyleValue{StyleValue::Color{0xff0000ffu}}}}));
  // The symbol and label_offset come from the `{ ... }` body after the net name.
  EXPECT_EQ(t1.symbol, (SymbolRef{"conn", {{"pins", 4}}}));
  EXPECT_EQ(t1.label_offset, (std::optional<std::pair<double, double>>({1.5, -2.0})));
  // T2 keeps the net name `BAD` even though that net was dropped. With no `rot:` written, its
  // rotation is Absent.
  EXPECT_EQ(m.net_taps[1].net, "BAD");
  EXPECT_EQ(m.net_taps[1].rotation, Rotation::Absent);

  // A module without a style block has no stylesheet at all, rather than an empty one.
  EXPECT_FALSE(lowered(module_with("")).modules.at(0).style);
}

}  // namespace
}  // namespace vorn
