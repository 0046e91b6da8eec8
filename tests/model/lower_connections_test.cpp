// Connection statements lowered to connections: pairs along chains, bus ranges, bracketed lists,
// bare names as ports or nets, and the bus findings.
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "model/build_ir.hpp"
#include "model/lower_connections.hpp"
#include "model_support.hpp"

// After the project headers: <signal.h>, pulled in by gtest, defines a macro `si_value`.
#include <gtest/gtest.h>

namespace vorn {
namespace {

using test::render;

// A module declaring ports VDD and BOTH and nets GND and BOTH, whose connections block holds
// `body` from line 11, column 1.
std::string module_text(std::string_view body) {
  return "module M {\nports {\nVDD: power in\nBOTH: power in\n}\nnets {\nGND: ground\nBOTH: "
         "ground\n}\n"
         "connections {\n" +
         std::string(body) + "\n}\n}\n";
}

struct Lowered {
  std::vector<IrConnection> connections;
  std::vector<SourceDiagnostic> diagnostics;
  LoweringBudget budget;
};

// `used` endpoint nodes of the file's budget are taken before the module's statements.
Lowered lower(const std::string& text, std::uint64_t used = 0) {
  ModuleDef module = test::module_of(text);
  Lowered out;
  out.budget.endpoint_nodes = used;
  out.connections = lower_connections(module.connections, module.ports, module.nets, out.budget,
                                      out.diagnostics);
  return out;
}

TEST(LowerConnections, StatementsToConnections) {
  struct Case {
    std::string_view body;
    std::vector<std::string> connections;
    std::vector<std::string> findings = {};
  } cases[] = {
      {"U1.A -> U2.B", {"U1.A -> U2.B"}},
      {"U1.D[3] -> GND", {"U1.D[3] -> net:GND"}},
      // Bus ranges pair element by element.
      {"U1.D[0:3] -> U2.D[4:7]",
       {"U1.D[0] -> U2.D[4]", "U1.D[1] -> U2.D[5]", "U1.D[2] -> U2.D[6]", "U1.D[3] -> U2.D[7]"}},
      {"U1.D[0:3] -> U2.D[0:1]", {}, {"E201|bus width mismatch: 4 vs 2|11:1"}},
      {"U1.D[0:3] -> VDD", {"U1.D[0] U1.D[1] U1.D[2] U1.D[3] -> port:VDD"}},
      {"VDD -> U1.D[5:5]", {"port:VDD -> U1.D[5]"}},
      // A range written from the high index down counts downwards, alone and in pairs.
      {"U1.D[7:4] -> GND", {"U1.D[7] U1.D[6] U1.D[5] U1.D[4] -> net:GND"}},
      {"U1.D[7:4] -> U2.D[0:3]",
       {"U1.D[7] -> U2.D[0]", "U1.D[6] -> U2.D[1]", "U1.D[5] -> U2.D[2]", "U1.D[4] -> U2.D[3]"}},
      {"U1.D[3:0] -> U2.D[1:0]", {}, {"E201|bus width mismatch: 4 vs 2|11:1"}},
      // Bracketed lists make one connection per instance, on either side.
      {"[U1, U2, U3].VCC -> VDD",
       {"U1.VCC -> port:VDD", "U2.VCC -> port:VDD", "U3.VCC -> port:VDD"}},
      {"VDD -> [U1, U2].VCC", {"port:VDD -> U1.VCC", "port:VDD -> U2.VCC"}},
      {"[U1, U2].A -> [U3, U4].B", {"U1.A -> U3.B U4.B", "U2.A -> U3.B U4.B"}},
      {"[U1, U2].A -> U3.D[0:1]", {"U1.A -> U3.D[0] U3.D[1]", "U2.A -> U3.D[0] U3.D[1]"}},
      // Chains pair neighbours; the middle endpoint is lowered for both pairs.
      {"VDD -> U1.A -> [U2, U3].B", {"port:VDD -> U1.A", "U1.A -> U2.B", "U1.A -> U3.B"}},
      // A name declared as port and net is a port; an undeclared name is a port too.
      {"BOTH -> GND -> NOWHERE", {"port:BOTH -> net:GND", "net:GND -> port:NOWHERE"}},
      {"U1.A == U2.A == U3.A", {"U1.A == U2.A", "U2.A == U3.A"}},
      // A mismatch drops only its own pair.
      {"U1.D[0:1] -> U2.D[0:2] -> U3.D[0:2]\nU1.A -> U2.A",
       {"U2.D[0] -> U3.D[0]", "U2.D[1] -> U3.D[1]", "U2.D[2] -> U3.D[2]", "U1.A -> U2.A"},
       {"E201|bus width mismatch: 2 vs 3|11:1"}},
      // Ranges beyond 65536 elements are reported and connect nothing, whichever side they are on.
      {"U1.D[0:65536] -> GND", {}, {"E202|bus range too wide: 65537 elements (limit 65536)|11:1"}},
      {"GND -> U1.D[4294967295:0] -> U2.A",
       {},
       {"E202|bus range too wide: 4294967296 elements (limit 65536)|11:8",
        "E202|bus range too wide: 4294967296 elements (limit 65536)|11:8"}},
      {"U1.D[0:4294967295] -> U2.D[1:3]",
       {},
       {"E202|bus range too wide: 4294967296 elements (limit 65536)|11:1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    Lowered lowered = lower(module_text(c.body));
    EXPECT_EQ(render(lowered.connections), c.connections);
    EXPECT_EQ(render(lowered.diagnostics), c.findings);
  }
}

TEST(LowerConnections, BusFindingsSitOnTheirEndpoint) {
  const std::string text = module_text("U1.D[0:3] -> U2.D[0:1]\nx -> U3.D[0:70000]");
  Lowered lowered = lower(text);
  ASSERT_EQ(lowered.diagnostics.size(), 2u);
  EXPECT_EQ(lowered.diagnostics[0].span, test::span_for(text, "U1.D[0:3]"));
  EXPECT_EQ(lowered.diagnostics[1].span, test::span_for(text, "U3.D[0:70000]"));
}

TEST(LowerConnections, WidestAcceptedRange) {
  Lowered lowered = lower(module_text("U1.D[65535:0] -> U2.D[0:65535]\nU3.D[0:65535] -> GND"));
  EXPECT_TRUE(lowered.diagnostics.empty());
  ASSERT_EQ(lowered.connections.size(), 65537u);
  EXPECT_EQ(render(lowered.connections[65535]), "U1.D[0] -> U2.D[65535]");
  EXPECT_EQ(lowered.connections[65536].from.size(), 65536u);
}

TEST(LowerConnections, EveryConnectionCarriesItsStatement) {
  const std::string text = module_text("U1.A -> [U2, U3].B via: (1, -2), (3, 4)\nU1.A == U2.A");
  Lowered lowered = lower(text);
  ASSERT_EQ(lowered.connections.size(), 3u);
  const Span first = test::span_for(text, "U1.A -> [U2, U3].B via: (1, -2), (3, 4)");
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(lowered.connections[i].span, first);
    EXPECT_EQ(lowered.connections[i].via, (std::vector<ViaPoint>{{1, -2}, {3, 4}}));
    EXPECT_FALSE(lowered.connections[i].is_equality);
  }
  EXPECT_EQ(lowered.connections[2].span, test::span_for(text, "U1.A == U2.A"));
  EXPECT_TRUE(lowered.connections[2].via.empty());
  EXPECT_TRUE(lowered.connections[2].is_equality);
}

TEST(LowerConnections, StatementsWithoutAPairMakeNothing) {
  Connection single;
  single.endpoints.push_back(BareName{"VDD", {}});
  std::vector<SourceDiagnostic> diagnostics;
  LoweringBudget budget;
  EXPECT_TRUE(lower_connections({single, Connection{}}, {}, {}, budget, diagnostics).empty());
  EXPECT_TRUE(diagnostics.empty());
}

TEST(LowerConnections, EndpointBudget) {
  struct Case {
    std::uint64_t used;
    std::string_view body;
    std::vector<std::string> connections;
    std::vector<std::string> findings;
    std::uint64_t used_after;
  } cases[] = {
      // A statement is counted whole before anything is made: a list against a range makes one
      // `from` node and the whole range per instance.
      {0, "[U1, U2, U3, U4, U5, U6, U7, U8, U9, U10, U11, U12, U13, U14, U15, U16].A -> U2.D[0:65535]\n"
          "U1.A -> U2.A",
       {"U1.A -> U2.A"},
       {"E203|connection statement would make 1048592 endpoints (limit 1000000 per file)|11:1"},
       2},
      {999996, "U1.D[0:1] -> U2.D[0:1]", {"U1.D[0] -> U2.D[0]", "U1.D[1] -> U2.D[1]"}, {}, 1000000},
      // A refused statement leaves the budget to later ones that fit.
      {999997, "U1.D[0:1] -> U2.D[0:1]\nU1.A -> U2.A\nU3.A -> U4.A",
       {"U1.A -> U2.A"},
       {"E203|connection statement would make 4 endpoints; the file already has 999997 (limit 1000000 per file)|11:1",
        "E203|connection statement would make 2 endpoints; the file already has 999999 (limit 1000000 per file)|13:1"},
       999999},
      // Pairs refused for their widths count nothing, and their findings come first.
      {999998, "U1.D[0:3] -> U2.D[0:1]\nU1.A -> U2.A", {"U1.A -> U2.A"},
       {"E201|bus width mismatch: 4 vs 2|11:1"}, 1000000},
      {999998, "U1.D[0:3] -> U2.D[0:1] -> U3.D[0:1]", {},
       {"E201|bus width mismatch: 4 vs 2|11:1",
        "E203|connection statement would make 4 endpoints; the file already has 999998 (limit 1000000 per file)|11:1"},
       999998},
      {999999, "U1.D[0:65536] -> GND", {}, {"E202|bus range too wide: 65537 elements (limit 65536)|11:1"}, 999999},
      // Bracketed lists on both sides: each left instance meets the whole right list.
      {999994, "[U1, U2].A -> [U3, U4].B", {"U1.A -> U3.B U4.B", "U2.A -> U3.B U4.B"}, {}, 1000000},
      // A range against one endpoint can make an odd count: one node short of the limit, and one over.
      {999997, "U1.D[0:1] -> GND", {"U1.D[0] U1.D[1] -> net:GND"}, {}, 1000000},
      {999998, "U1.D[0:1] -> GND", {},
       {"E203|connection statement would make 3 endpoints; the file already has 999998 (limit 1000000 per file)|11:1"},
       999998},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    Lowered lowered = lower(module_text(c.body), c.used);
    EXPECT_EQ(render(lowered.connections), c.connections);
    EXPECT_EQ(render(lowered.diagnostics), c.findings);
    EXPECT_EQ(lowered.budget.endpoint_nodes, c.used_after);
  }
}

TEST(LowerConnections, EndpointBudgetSpansTheFile) {
  // Seven full bus pairs (917 504 nodes) in the first module; the second module's connections
  // block and then its bundles block fill the budget exactly, so the third module gets nothing.
  std::string text = "module A {\nconnections {\n";
  for (int i = 0; i < 7; ++i) text += "U1.D[0:65535] -> U2.D[0:65535]\n";
  text += "}\n}\nmodule B {\nbundles {\nU1.D[0:41246] -> U2.D[0:41246]\n}\nconnections {\nU1.A -> U2.A\n}\n}\n"
          "module C {\nconnections {\nU3.A -> U4.A\n}\n}\n";
  const ParseResult parsed = parse_source(text);
  ASSERT_EQ(render(parsed.diagnostics), std::vector<std::string>{});
  const IrFile ir = build_ir(parsed.ast, text);
  ASSERT_EQ(ir.modules.size(), 3u);
  EXPECT_EQ(ir.modules[0].connections.size(), 7u * 65536u);
  EXPECT_EQ(render(ir.modules[1].connections), std::vector<std::string>{"U1.A -> U2.A"});
  EXPECT_EQ(ir.modules[1].bundle_connections.size(), 41247u);
  EXPECT_TRUE(ir.modules[2].connections.empty());
  ASSERT_EQ(render(ir.diagnostics),
            std::vector<std::string>{
                "E203|connection statement would make 2 endpoints; the file already has 1000000 (limit 1000000 per file)|22:1"});
  EXPECT_EQ(ir.diagnostics[0].span, test::span_for(text, "U3.A -> U4.A"));
  EXPECT_EQ(ir.diagnostics[0].severity, severity_error);
  EXPECT_EQ(ir.diagnostics[0].kind, FindingKind::Other);
}

TEST(LowerConnections, EndpointBudgetIsExactAcrossModulesAndBundles) {
  // Module A takes 917 504 nodes; module B's connections 3 more, so its bundles block's statement
  // would make the file's total 1 000 001 and is refused; module C's blocks then reach 1 000 000
  // exactly, connections first, and module D gets nothing.
  std::string text = "module A {\nconnections {\n";
  for (int i = 0; i < 7; ++i) text += "U1.D[0:65535] -> U2.D[0:65535]\n";
  text += "}\n}\nmodule B {\nbundles {\nU1.D[0:41246] -> U2.D[0:41246]\n}\nconnections {\nU1.D[0:1] -> GND\n}\n}\n"
          "module C {\nbundles {\nU1.D[0:1] -> GND\n}\nconnections {\nU1.D[0:41244] -> U2.D[0:41244]\n}\n}\n"
          "module D {\nconnections {\nU3.A -> U4.A\n}\n}\n";
  const ParseResult parsed = parse_source(text);
  ASSERT_EQ(render(parsed.diagnostics), std::vector<std::string>{});
  const IrFile ir = build_ir(parsed.ast, text);
  ASSERT_EQ(ir.modules.size(), 4u);
  EXPECT_EQ(ir.modules[1].connections.size(), 1u);
  EXPECT_TRUE(ir.modules[1].bundle_connections.empty());
  EXPECT_EQ(ir.modules[2].connections.size(), 41245u);
  EXPECT_EQ(ir.modules[2].bundle_connections.size(), 1u);
  EXPECT_TRUE(ir.modules[3].connections.empty());
  EXPECT_EQ(render(ir.diagnostics),
            (std::vector<std::string>{
                "E203|connection statement would make 82494 endpoints; the file already has 917507 (limit 1000000 per "
                "file)|14:1",
                "E203|connection statement would make 2 endpoints; the file already has 1000000 (limit 1000000 per "
                "file)|30:1"}));
}

// However long a name, the nodes that carry it refer to one copy of it: the nodes of one
// statement, and those of every statement of the module that writes the name.
TEST(LowerConnections, NodesShareOneCopyOfALongName) {
  const std::string name(16000, 'N');
  Lowered lowered = lower(module_text("[U1, U2, U3].A -> " + name + ".D[0:99]\n" + name + ".D[0:9] -> " + name +
                                      ".E[0:9]\nU1.A -> " + name + ".P"));
  ASSERT_TRUE(lowered.diagnostics.empty());
  const SharedText* first = nullptr;
  std::size_t nodes = 0;
  for (const IrConnection& connection : lowered.connections) {
    for (const auto* side : {&connection.from, &connection.to}) {
      for (const NetNode& node : *side) {
        const SharedText* instance = nullptr;
        if (const auto* pin = std::get_if<NetNode::InstancePin>(&node.value)) instance = &pin->instance_name;
        if (const auto* element = std::get_if<NetNode::InstanceArrayPin>(&node.value)) instance = &element->instance_name;
        ASSERT_NE(instance, nullptr);
        if (instance->size() <= SharedText::kInlineCapacity) continue;
        if (first == nullptr) first = instance;
        EXPECT_TRUE(instance->shares_block_with(*first));
        ++nodes;
      }
    }
  }
  EXPECT_EQ(nodes, 3u * 100u + 10u + 10u + 1u);
  EXPECT_EQ(first->view(), name);
}

}  // namespace
}  // namespace vorn
