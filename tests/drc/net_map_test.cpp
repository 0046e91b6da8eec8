#include <gtest/gtest.h>

#include <random>
#include <string>
#include <variant>
#include <vector>

#include "drc/net_map.hpp"
#include "module_builder.hpp"

namespace vorn {
namespace {

using namespace vorn::testing;

NetMap map_of(std::initializer_list<NetNode> nodes) {
  NetMap map;
  for (const NetNode& node : nodes) add_node(map, node);
  return map;
}

TEST(NetMap, BuildsNodesInOrderAndOnce) {
  const std::vector<IrPart> parts = {make_part("R", {{"1", PinType::Passive}, {"2", PinType::Passive}})};
  const IrModule module = ModuleBuilder()
                              .instance("R1", "R")
                              .instance("SUB", "child_module")
                              .instance("R1", "R")  // same name: shares R1's pin nodes
                              .port_("P", PinType::Input)
                              .net_("N", PinType::Passive)
                              .tap("T", "N", 10)
                              .tap("T2", "M", 11)
                              .connect({pin("SUB", "x"), pin("R1", "1")}, {element("R1", "1", 0)})
                              .build();
  const NetMap map = build_net_map(module, parts);
  const std::vector<NetNode> expected = {
      pin("R1", "1"), pin("R1", "2"), port("P"),  net("N"),   pin("T", "pin"),
      pin("T2", "pin"), net("M"),     pin("SUB", "x"), element("R1", "1", 0)};
  EXPECT_EQ(map.nodes, expected);
  ASSERT_EQ(map.parent.size(), expected.size());
  ASSERT_EQ(map.rank.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(node_index(map, expected[i]), i);
  EXPECT_EQ(node_index(map, pin("R1", "3")), std::nullopt);
  // An array element is never the pin of the same name.
  EXPECT_EQ(node_index(map, element("R1", "1", 1)), std::nullopt);
}

TEST(NetMap, ConnectivityQueries) {
  const std::vector<IrPart> parts = {make_part("U", {{"D", PinType::Input}, {"A", PinType::Input}}),
                                     make_part("R", {{"1", PinType::Passive}, {"2", PinType::Passive}})};
  const IrModule module = ModuleBuilder()
                              .instance("U1", "U")
                              .instance("U2", "U")
                              .instance("R1", "R")
                              .net_("N", PinType::Passive)
                              .tap("T", "N", 10)
                              // A bus element is a node of its own, never the pin itself.
                              .connect({element("U1", "D", 0)}, {pin("U2", "D")})
                              // An empty `from` joins only the `to` group.
                              .connect({}, {pin("R1", "1"), port("X")})
                              // A chain of three lowers to two connections.
                              .connect({pin("U1", "A")}, {pin("U2", "A")})
                              .connect({pin("U2", "A")}, {port("IN")})
                              .connect({pin("R1", "2")}, {pin("T", "pin")})
                              .build();
  NetMap map = build_net_map(module, parts);

  EXPECT_FALSE(has_connections(map, pin("U1", "D")));
  EXPECT_EQ(net_members(map, pin("U1", "D")), std::vector<NetNode>{pin("U1", "D")});
  EXPECT_TRUE(has_connections(map, element("U1", "D", 0)));
  EXPECT_EQ(net_members(map, pin("U2", "D")), (std::vector<NetNode>{pin("U2", "D"), element("U1", "D", 0)}));

  EXPECT_EQ(net_members(map, port("X")), (std::vector<NetNode>{pin("R1", "1"), port("X")}));
  EXPECT_EQ(net_members(map, port("IN")),
            (std::vector<NetNode>{pin("U1", "A"), pin("U2", "A"), port("IN")}));
  // Through the tap, R1.2 lands on net N; members come in index order.
  EXPECT_EQ(net_members(map, pin("R1", "2")),
            (std::vector<NetNode>{pin("R1", "2"), net("N"), pin("T", "pin")}));

  EXPECT_FALSE(has_connections(map, net("absent")));
  EXPECT_TRUE(net_members(map, net("absent")).empty());
}

TEST(NetMap, UnionByRank) {
  NetMap map = map_of({pin("A", "1"), pin("B", "1"), pin("C", "1"), pin("D", "1")});
  union_(map, pin("A", "1"), pin("B", "1"));
  // Equal ranks: the first node's root stays root and grows.
  EXPECT_EQ(map.parent, (std::vector<std::size_t>{0, 0, 2, 3}));
  EXPECT_EQ(map.rank, (std::vector<std::uint32_t>{1, 0, 0, 0}));
  // Joining a single node, in either argument order, keeps that root.
  union_(map, pin("C", "1"), pin("B", "1"));
  EXPECT_EQ(map.parent, (std::vector<std::size_t>{0, 0, 0, 3}));
  EXPECT_EQ(map.rank, (std::vector<std::uint32_t>{1, 0, 0, 0}));
  // Nodes already in one set, or a node not in the map: nothing changes.
  const NetMap before = map;
  union_(map, pin("B", "1"), pin("C", "1"));
  union_(map, pin("A", "1"), pin("Z", "9"));
  EXPECT_EQ(map.parent, before.parent);
  EXPECT_EQ(map.rank, before.rank);
}

// The members of a set, kept without scanning the map, must equal what a scan over every node
// finds, whatever the order of unions.
TEST(NetMap, MembersEqualAFullScan) {
  std::mt19937 random(7);
  for (int round = 0; round < 20; ++round) {
    NetMap map;
    const std::size_t n = 60;
    for (std::size_t i = 0; i < n; ++i) add_node(map, pin("U" + std::to_string(i), "1"));
    std::uniform_int_distribution<std::size_t> pick(0, n - 1);
    for (int u = 0; u < 40; ++u) union_(map, map.nodes[pick(random)], map.nodes[pick(random)]);
    for (std::size_t i = 0; i < n; ++i) {
      std::vector<NetNode> scanned;
      bool other = false;
      const std::size_t root = find(map, i);
      for (std::size_t j = 0; j < n; ++j) {
        if (find(map, j) != root) continue;
        scanned.push_back(map.nodes[j]);
        other = other || j != i;
      }
      EXPECT_EQ(net_members(map, map.nodes[i]), scanned);
      EXPECT_EQ(has_connections(map, map.nodes[i]), other);
    }
  }
}

// The map's nodes refer to one copy of each long name, whether it came from a declaration or from
// endpoints whose names were made apart, so that equal nodes are found without reading the names.
TEST(NetMap, NodesShareOneCopyOfEachLongName) {
  const std::string long_name(3000, 'L');
  const std::string long_pin(40, 'P');
  const std::vector<IrPart> parts = {make_part("R", {{"1", PinType::Passive}, {long_pin.c_str(), PinType::Passive}})};
  ModuleBuilder builder;
  builder.instance(long_name, "R").net_(long_name, PinType::Passive);
  for (std::uint32_t i = 0; i < 4; ++i) {
    builder.connect({element(long_name, long_pin, i), pin(long_name, long_pin)}, {net(long_name), pin(long_name, "1")});
  }
  const NetMap map = build_net_map(builder.build(), parts);
  ASSERT_EQ(map.nodes.size(), 3u + 4u);
  EXPECT_EQ(map.nodes[0], pin(long_name, "1"));
  const SharedText& name = std::get<NetNode::InstancePin>(map.nodes[0].value).instance_name;
  const SharedText& pin_name = std::get<NetNode::InstancePin>(map.nodes[1].value).pin_name;
  EXPECT_TRUE(std::get<NetNode::Net>(map.nodes[2].value).name.shares_block_with(name));
  for (std::size_t i = 3; i < map.nodes.size(); ++i) {
    const auto& element_node = std::get<NetNode::InstanceArrayPin>(map.nodes[i].value);
    EXPECT_TRUE(element_node.instance_name.shares_block_with(name));
    EXPECT_TRUE(element_node.pin_name.shares_block_with(pin_name));
  }
  // Every endpoint found its node: one net of them all.
  EXPECT_EQ(net_members(map, net(long_name)).size(), map.nodes.size());
}

TEST(NetMap, TypesAndSpans) {
  const std::vector<IrPart> parts = {make_part("U", {{"A", PinType::Input}, {"D", PinType::Output}}),
                                     make_part("V", {{"A", PinType::Power}}),
                                     make_part("U", {{"A", PinType::Ground}})};
  const IrModule module = ModuleBuilder()
                              .instance("U1", "U")
                              .instance("U1", "V")  // a second U1: the first decides
                              .instance("M1", "child_module")
                              .instance("P", "U")
                              .port_("P", PinType::Power)
                              .port_("P", PinType::Ground)
                              .net_("N", PinType::Ground)
                              .connect({pin("U1", "A"), element("U1", "D", 3), port("P"), net("N")},
                                       {port("undeclared"), net("N2"), pin("M1", "x"),
                                        signal("U1", "bus", "sda")})
                              .build();
  NetMap map = build_net_map(module, parts);

  EXPECT_EQ(find_part("U", parts), &parts[0]);
  EXPECT_EQ(find_part("u", parts), nullptr);
  EXPECT_EQ(pin_type_of("U1", "A", module.instances, parts), PinType::Input);
  EXPECT_EQ(pin_type_of("U1", "B", module.instances, parts), std::nullopt);
  EXPECT_EQ(pin_type_of("M1", "x", module.instances, parts), std::nullopt);
  EXPECT_EQ(pin_type_of("U9", "A", module.instances, parts), std::nullopt);

  EXPECT_EQ(node_type(element("U1", "D", 3), module, parts), PinType::Output);
  EXPECT_EQ(node_type(port("P"), module, parts), PinType::Power);
  EXPECT_EQ(node_type(net("N"), module, parts), PinType::Ground);
  EXPECT_EQ(node_type(port("undeclared"), module, parts), std::nullopt);
  EXPECT_EQ(node_type(net("N2"), module, parts), std::nullopt);
  EXPECT_EQ(node_type(signal("U1", "bus", "sda"), module, parts), std::nullopt);

  // In member (index) order; untyped members are left out.
  EXPECT_EQ(net_types(map, pin("M1", "x"), module, parts),
            (std::vector<PinType>{PinType::Input, PinType::Power, PinType::Ground, PinType::Output}));

  EXPECT_EQ(node_span(pin("U1", "A"), module.instances), line_span(1));
  EXPECT_EQ(node_span(signal("M1", "b", "s"), module.instances), line_span(3));
  EXPECT_EQ(node_span(pin("U9", "A"), module.instances), Span{});
  // Ports and nets have no location, even where an instance bears the same name.
  EXPECT_EQ(node_span(port("P"), module.instances), Span{});
  EXPECT_EQ(node_span(net("N"), module.instances), Span{});
  std::vector<IrInstance> unplaced = module.instances;
  unplaced[0].span.reset();
  EXPECT_EQ(node_span(pin("U1", "A"), unplaced), Span{});
}

}  // namespace
}  // namespace vorn
