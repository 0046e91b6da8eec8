// The connectivity of one module: a disjoint-set forest over its pins, ports, nets, net taps and
// connection endpoints, where each set stands for one electrical net.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/ir_module.hpp"
#include "model/part.hpp"
#include "model/net_node.hpp"
#include "syntax/diagnostic.hpp"
#include "text/shared_text.hpp"
#include "text/shared_text_pool.hpp"

namespace vorn {

struct NetMap {
  std::vector<std::size_t> parent;  // a root is its own parent
  std::vector<std::uint32_t> rank;
  std::vector<NetNode> nodes;  // a node's index is its position
  // The hash index over `nodes`, which hold the keys: open addressing with linear probing, its
  // size zero or a power of two. Each slot keeps a node's index plus one (0 when free) beside a
  // digest of the node's hash, so a probe compares nodes only when the digests agree and touches
  // no other memory until then.
  struct NodeSlot {
    std::uint32_t entry = 0;
    std::uint32_t hash = 0;
  };
  std::vector<NodeSlot> node_slots;
  // Each set's members as a ring through `ring_next`, spliced on union, so that the members of a
  // set are found without scanning every node.
  std::vector<std::size_t> ring_next;
  // The long names of `nodes`: equal ones share one text, so the nodes hash and compare in
  // constant time whatever the length of their names; tables keyed by names made here do too.
  SharedTextPool names;
};

// The node's index, or nothing when the node is not in the map.
std::optional<std::size_t> node_index(const NetMap& map, const NetNode& node);
// Adds the node when it is new, its long names taken from `map.names`.
void add_node(NetMap& map, const NetNode& node);
std::size_t find(NetMap& map, std::size_t index);
void union_(NetMap& map, const NetNode& a, const NetNode& b);

// Whether some other node shares the node's set; false for a node not in the map.
bool has_connections(const NetMap& map, const NetNode& node);
// The node's set, itself included, in index order; empty for a node not in the map.
std::vector<NetNode> net_members(const NetMap& map, const NetNode& node);

const IrPart* find_part(std::string_view name, const std::vector<IrPart>& parts);
std::optional<PinType> pin_type_of(std::string_view instance_name, std::string_view pin_name,
                                   const std::vector<IrInstance>& instances,
                                   const std::vector<IrPart>& parts);
std::optional<PinType> node_type(const NetNode& node, const IrModule& module,
                                 const std::vector<IrPart>& parts);
// The types of the node's set members in member order, untyped members left out.
std::vector<PinType> net_types(const NetMap& map, const NetNode& node, const IrModule& module,
                               const std::vector<IrPart>& parts);
// The instance an instance pin, array pin or bundle signal belongs to; null for other nodes.
const SharedText* instance_name_of(const NetNode& node);
Span node_span(const NetNode& node, const std::vector<IrInstance>& instances);

NetMap build_net_map(const IrModule& module, const std::vector<IrPart>& parts);
// The same map, recording the node index of every pin of every instance with a part, in instance
// and pin order, for checks that visit the pins.
NetMap build_net_map(const IrModule& module, const std::vector<IrPart>& parts,
                     std::vector<std::size_t>& pin_nodes);

}  // namespace vorn
