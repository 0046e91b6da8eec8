// Electrical endpoints of a module and the connections between them. A NetNode is also the key of
// the rule check's net map, so it compares and hashes by variant and every field. Its names are
// shared texts: the many nodes of one bus range or bracketed list refer to one copy of a long name,
// so a node costs the same few bytes however long its names are.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "syntax/ast.hpp"
#include "syntax/diagnostic.hpp"
#include "text/shared_text.hpp"

namespace vorn {

struct NetNode {
  // One pin of a part or module instance.
  struct InstancePin {
    SharedText instance_name;
    SharedText pin_name;
    bool operator==(const InstancePin&) const = default;
  };
  // One element of an instance's bus pin.
  struct InstanceArrayPin {
    SharedText instance_name;
    SharedText pin_name;
    std::uint32_t index = 0;
    bool operator==(const InstanceArrayPin&) const = default;
  };
  // One signal of an instance's bundle-typed port.
  struct InstanceBundleSignal {
    SharedText instance_name;
    SharedText bundle_port;
    SharedText signal_name;
    bool operator==(const InstanceBundleSignal&) const = default;
  };
  // A port of the enclosing module.
  struct Port {
    SharedText name;
    bool operator==(const Port&) const = default;
  };
  // A declared net of the enclosing module.
  struct Net {
    SharedText name;
    bool operator==(const Net&) const = default;
  };

  std::variant<InstancePin, InstanceArrayPin, InstanceBundleSignal, Port, Net> value;

  bool operator==(const NetNode&) const = default;
};

// The nodes of one side of a connection, in order. Most sides hold one node, which is kept in
// place: the many connections of a bus range then ask for no memory of their own.
class NodeList {
 public:
  NodeList() = default;
  explicit NodeList(NetNode node) : nodes_(std::move(node)) {}
  NodeList(std::vector<NetNode> nodes);
  NodeList(std::initializer_list<NetNode> nodes);

  std::size_t size() const { return one() ? 1 : std::get<Many>(nodes_).size(); }
  bool empty() const { return size() == 0; }
  NetNode* begin() { return one() ? &std::get<NetNode>(nodes_) : std::get<Many>(nodes_).data(); }
  NetNode* end() { return begin() + size(); }
  const NetNode* begin() const { return one() ? &std::get<NetNode>(nodes_) : std::get<Many>(nodes_).data(); }
  const NetNode* end() const { return begin() + size(); }
  const NetNode& front() const { return *begin(); }
  const NetNode& operator[](std::size_t index) const { return begin()[index]; }
  const NetNode& at(std::size_t index) const;  // std::out_of_range past the end, as std::vector's
  void push_back(NetNode node);

  friend bool operator==(const NodeList& a, const NodeList& b);

 private:
  using Many = std::vector<NetNode>;  // none, or more than one
  bool one() const { return nodes_.index() == 1; }

  std::variant<Many, NetNode> nodes_;
};

// One connection between two endpoint groups. Every connection made from one statement carries
// the statement's span, an equal copy of its via points and its "==" flag.
struct IrConnection {
  std::optional<Span> span;
  NodeList from;
  NodeList to;
  std::vector<ViaPoint> via;
  bool is_equality = false;

  bool operator==(const IrConnection&) const = default;
};

// "U1.A", "U1.D[3]", "U1.bus.SDA", "port:VDD", "net:GND".
std::string node_display(const NetNode& node);

// The structural form the rule check sorts node lists by, e.g.
// `InstancePin { instance_name: "U1", pin_name: "A" }` or `Port("VDD")`; texts are quoted with
// backslash escapes.
std::string node_debug(const NetNode& node);

// The order of the two nodes' debug texts, byte by byte, found without writing them: the texts
// are compared piece by piece as node_debug would write them, and a name that both nodes share
// is passed over without reading it.
std::strong_ordering compare_node_debug(const NetNode& a, const NetNode& b);

// Covers the variant and every field, so equal nodes hash alike. A long name's hash is kept with
// the name, so hashing a node does not read it.
std::size_t node_hash(const NetNode& node);

}  // namespace vorn

template <>
struct std::hash<vorn::NetNode> {
  std::size_t operator()(const vorn::NetNode& node) const { return vorn::node_hash(node); }
};
