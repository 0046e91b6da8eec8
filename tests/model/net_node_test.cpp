// Display and debug texts, equality and hashing of net nodes.
#include <string>
#include <unordered_set>
#include <vector>

#include "model/net_node.hpp"

#include <gtest/gtest.h>

namespace vorn {
namespace {

TEST(NetNode, DisplayAndDebugTexts) {
  struct Case {
    NetNode node;
    std::string display;
    std::string debug;
  };
  const Case cases[] = {
      {{NetNode::InstancePin{"U1", "A"}}, "U1.A", R"(InstancePin { instance_name: "U1", pin_name: "A" })"},
      {{NetNode::InstanceArrayPin{"U1", "D", 12}},
       "U1.D[12]",
       R"(InstanceArrayPin { instance_name: "U1", pin_name: "D", index: 12 })"},
      {{NetNode::InstanceBundleSignal{"U2", "i2c", "SDA"}},
       "U2.i2c.SDA",
       R"(InstanceBundleSignal { instance_name: "U2", bundle_port: "i2c", signal_name: "SDA" })"},
      {{NetNode::Port{"VDD"}}, "port:VDD", R"(Port("VDD"))"},
      {{NetNode::Net{"GND"}}, "net:GND", R"(Net("GND"))"},
      // Quotes, backslashes and control characters are escaped; other characters stay.
      {{NetNode::Net{"a\"b\\c\n\t\r\x01\x7f\u00b5\u0085"}},
       "net:a\"b\\c\n\t\r\x01\x7f\u00b5\u0085",
       "Net(\"a\\\"b\\\\c\\n\\t\\r\\u{1}\\u{7f}\u00b5\\u{85}\")"},
      // Invalid bytes are copied one by one; a cut character does not hide the control after it.
      {{NetNode::Net{"\x85\xE2\xC2\x85\xF0\x9F\x98\x80\xC2"}},
       "net:\x85\xE2\xC2\x85\xF0\x9F\x98\x80\xC2",
       "Net(\"\x85\xE2\\u{85}\xF0\x9F\x98\x80\xC2\")"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(node_display(c.node), c.display);
    EXPECT_EQ(node_debug(c.node), c.debug);
  }
}

TEST(NetNode, EqualityAndHashCoverVariantAndFields) {
  const std::vector<NetNode> distinct = {
      {NetNode::InstancePin{"U1", "A"}},        {NetNode::InstancePin{"U1", "B"}},
      {NetNode::InstancePin{"U2", "A"}},        {NetNode::InstanceArrayPin{"U1", "A", 0}},
      {NetNode::InstanceArrayPin{"U1", "A", 1}}, {NetNode::InstanceBundleSignal{"U1", "A", "x"}},
      {NetNode::Port{"A"}},                     {NetNode::Net{"A"}},
      {NetNode::Port{"U1.A"}},
  };
  std::unordered_set<NetNode> set(distinct.begin(), distinct.end());
  EXPECT_EQ(set.size(), distinct.size());
  for (const NetNode& node : distinct) {
    const NetNode copy = node;
    EXPECT_EQ(copy, node);
    EXPECT_EQ(node_hash(copy), node_hash(node));
    EXPECT_TRUE(set.contains(copy));
  }
  EXPECT_NE(NetNode{NetNode::Port{"A"}}, NetNode{NetNode::Net{"A"}});
}

}  // namespace
}  // namespace vorn
