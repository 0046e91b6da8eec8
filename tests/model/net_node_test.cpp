// Display and debug texts, the order of debug texts, equality and hashing of net nodes.
#include <compare>
#include <initializer_list>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "model/net_node.hpp"

#include <gtest/gtest.h>

namespace vorn {
namespace {

NetNode pin(std::string_view instance, std::string_view pin_name) {
  return NetNode{NetNode::InstancePin{SharedText(instance), SharedText(pin_name)}};
}
NetNode element(std::string_view instance, std::string_view pin_name, std::uint32_t index) {
  return NetNode{NetNode::InstanceArrayPin{SharedText(instance), SharedText(pin_name), index}};
}
NetNode signal(std::string_view instance, std::string_view port, std::string_view name) {
  return NetNode{NetNode::InstanceBundleSignal{SharedText(instance), SharedText(port), SharedText(name)}};
}
NetNode port(std::string_view name) { return NetNode{NetNode::Port{SharedText(name)}}; }
NetNode net(std::string_view name) { return NetNode{NetNode::Net{SharedText(name)}}; }

TEST(NetNode, DisplayAndDebugTexts) {
  struct Case {
    NetNode node;
    std::string display;
    std::string debug;
  };
  const Case cases[] = {
      {pin("U1", "A"), "U1.A", R"(InstancePin { instance_name: "U1", pin_name: "A" })"},
      {element("U1", "D", 12), "U1.D[12]", R"(InstanceArrayPin { instance_name: "U1", pin_name: "D", index: 12 })"},
      {signal("U2", "i2c", "SDA"),
       "U2.i2c.SDA",
       R"(InstanceBundleSignal { instance_name: "U2", bundle_port: "i2c", signal_name: "SDA" })"},
      {port("VDD"), "port:VDD", R"(Port("VDD"))"},
      {net("GND"), "net:GND", R"(Net("GND"))"},
      // Quotes, backslashes and control characters are escaped; other characters stay.
      {net("a\"b\\c\n\t\r\x01\x7f\u00b5\u0085"),
       "net:a\"b\\c\n\t\r\x01\x7f\u00b5\u0085",
       "Net(\"a\\\"b\\\\c\\n\\t\\r\\u{1}\\u{7f}\u00b5\\u{85}\")"},
      // Invalid bytes are copied one by one; a cut character does not hide the control after it.
      {net("\x85\xE2\xC2\x85\xF0\x9F\x98\x80\xC2"),
       "net:\x85\xE2\xC2\x85\xF0\x9F\x98\x80\xC2",
       "Net(\"\x85\xE2\\u{85}\xF0\x9F\x98\x80\xC2\")"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(node_display(c.node), c.display);
    EXPECT_EQ(node_debug(c.node), c.debug);
  }
}

// The order found without writing the texts is the order of the written texts, for names that
// escape in every way, begin one another, or differ only past a long common start, of every
// alternative, with names shared and names made apart.
TEST(NetNode, DebugOrderIsTheOrderOfTheDebugTexts) {
  const std::string long_name(40, 'N');
  const std::vector<std::string> names = {
      "", "A", "U1", "U10", "U1\"", "U1\\", "U1\\\"", "\"", "\\", "a\x01", "a\x01" "b", "a\x1f",
      "a\n", "a\t", "a\r", std::string("a\0b", 3), "a\x7f", "a\u0085", "a\u00b5", "a\u00a0",
      "a\xE2\x80\x94", "a\xE2", "a\xE2\x80", "a\x85", "a\xC2", "a\xF0\x9F\x98\x80", "a}", "a{",
      "au{1}", "\x01", " ", "~", long_name, long_name + "\"", long_name + "\x01", long_name + "a",
  };
  const SharedText shared(long_name);  // one block for several nodes
  std::vector<NetNode> nodes = {
      NetNode{NetNode::InstancePin{shared, shared}},
      NetNode{NetNode::InstanceArrayPin{shared, SharedText("D"), 7}},
      NetNode{NetNode::InstanceArrayPin{shared, shared, 70}},
  };
  for (const std::string& name : names) {
    for (const NetNode& node : {port(name), net(name), pin(name, "A"), pin("U1", name), pin(name, name),
                                element(name, "D", 3), element("U1", name, 0), signal(name, "b", "s"),
                                signal("U1", name, "s"), signal("U1", "b", name)}) {
      nodes.push_back(node);
    }
  }
  for (std::uint32_t index : {0u, 1u, 2u, 9u, 10u, 12u, 100u, 4294967295u}) {
    nodes.push_back(element("U1", "D", index));
    nodes.push_back(element(long_name, long_name, index));
  }
  std::vector<std::string> debug;
  for (const NetNode& node : nodes) debug.push_back(node_debug(node));
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    for (std::size_t j = 0; j < nodes.size(); ++j) {
      if (compare_node_debug(nodes[i], nodes[j]) != (debug[i] <=> debug[j])) {
        ADD_FAILURE() << debug[i] << " against " << debug[j];
      }
    }
  }
}

TEST(NetNode, EqualityAndHashCoverVariantAndFields) {
  const std::string long_name(5000, 'L');
  const std::vector<NetNode> distinct = {
      pin("U1", "A"),         pin("U1", "B"),          pin("U2", "A"),       element("U1", "A", 0),
      element("U1", "A", 1),  signal("U1", "A", "x"),  port("A"),            net("A"),
      port("U1.A"),           pin(long_name, "A"),     pin(long_name + "x", "A"),
      element(long_name, long_name, 1),
  };
  std::unordered_set<NetNode> set(distinct.begin(), distinct.end());
  EXPECT_EQ(set.size(), distinct.size());
  for (const NetNode& node : distinct) {
    const NetNode copy = node;
    EXPECT_EQ(copy, node);
    EXPECT_EQ(node_hash(copy), node_hash(node));
    EXPECT_TRUE(set.contains(copy));
  }
  // A node whose long names were made apart is the same node.
  const NetNode apart = pin(long_name, "A");
  EXPECT_TRUE(set.contains(apart));
  EXPECT_EQ(node_hash(apart), node_hash(distinct[9]));
  EXPECT_NE(port("A"), net("A"));
}

// A side of a connection keeps one node in place and more in a list; either way it reads the same.
TEST(NodeList, HoldsItsNodesInOrderHoweverMade) {
  const std::vector<NetNode> nodes = {pin("U1", "A"), port("VDD"), net("GND")};
  for (std::size_t count = 0; count <= nodes.size(); ++count) {
    SCOPED_TRACE(count);
    const std::vector<NetNode> first(nodes.begin(), nodes.begin() + count);
    NodeList pushed;
    for (const NetNode& node : first) pushed.push_back(node);
    const NodeList from_vector(first);
    for (const NodeList* list : std::initializer_list<const NodeList*>{&pushed, &from_vector}) {
      EXPECT_EQ(list->size(), count);
      EXPECT_EQ(list->empty(), count == 0);
      EXPECT_EQ(std::vector<NetNode>(list->begin(), list->end()), first);
      EXPECT_THROW((void)list->at(count), std::out_of_range);
    }
    EXPECT_EQ(pushed, from_vector);
  }
  NodeList one{pin("U1", "A")};
  for (NetNode& node : one) node = net("N");
  EXPECT_EQ(one, (NodeList{net("N")}));
  EXPECT_NE(one, (NodeList{net("N"), net("N")}));
  EXPECT_EQ(NodeList(pin("U1", "A")).front(), pin("U1", "A"));
}

}  // namespace
}  // namespace vorn
