// Electrical endpoints of a module and the connections between them. A NetNode is also the key of
// the rule check's net map, so it compares and hashes by variant and every field.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "syntax/ast.hpp"
#include "syntax/diagnostic.hpp"

namespace vorn {

struct NetNode {
  // One pin of a part or module instance.
  struct InstancePin {
    std::string instance_name;
    std::string pin_name;
    bool operator==(const InstancePin&) const = default;
  };
  // One element of an instance's bus pin.
  struct InstanceArrayPin {
    std::string instance_name;
    std::string pin_name;
    std::uint32_t index = 0;
    bool operator==(const InstanceArrayPin&) const = default;
  };
  // One signal of an instance's bundle-typed port.
  struct InstanceBundleSignal {
    std::string instance_name;
    std::string bundle_port;
    std::string signal_name;
    bool operator==(const InstanceBundleSignal&) const = default;
  };
  // A port of the enclosing module.
  struct Port {
    std::string name;
    bool operator==(const Port&) const = default;
  };
  // A declared net of the enclosing module.
  struct Net {
    std::string name;
    bool operator==(const Net&) const = default;
  };

  std::variant<InstancePin, InstanceArrayPin, InstanceBundleSignal, Port, Net> value;

  bool operator==(const NetNode&) const = default;
};

// One connection between two endpoint groups. Every connection made from one statement carries
// the statement's span, an equal copy of its via points and its "==" flag.
struct IrConnection {
  std::optional<Span> span;
  std::vector<NetNode> from;
  std::vector<NetNode> to;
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

// Covers the variant and every field, so equal nodes hash alike.
std::size_t node_hash(const NetNode& node);

}  // namespace vorn

template <>
struct std::hash<vorn::NetNode> {
  std::size_t operator()(const vorn::NetNode& node) const { return vorn::node_hash(node); }
};
