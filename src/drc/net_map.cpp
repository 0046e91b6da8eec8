#include "drc/net_map.hpp"

#include <algorithm>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <variant>

namespace vorn {

namespace {

// The node's hash, stirred so that its low bits, which pick the slot, depend on all of it.
std::uint32_t slot_hash(const NetNode& node) {
  return static_cast<std::uint32_t>((node_hash(node) * 0x9e3779b97f4a7c15ULL) >> 32);
}

// The slot that holds the node, or the free slot where it belongs; the table must have a free slot.
std::size_t probe(const NetMap& map, const NetNode& node, std::uint32_t hash) {
  const std::size_t mask = map.node_slots.size() - 1;
  for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
    const NetMap::NodeSlot& entry = map.node_slots[slot];
    if (entry.entry == 0) return slot;
    if (entry.hash == hash && map.nodes[entry.entry - 1] == node) return slot;
  }
}

// Keeps the table at most 70% full: probe sequences stay short, and the table small.
void reserve_slots(NetMap& map, std::size_t nodes) {
  std::size_t size = map.node_slots.empty() ? 16 : map.node_slots.size();
  while (size * 7 < nodes * 10) size *= 2;
  if (size == map.node_slots.size()) return;
  std::vector<NetMap::NodeSlot> old(size);
  old.swap(map.node_slots);
  const std::size_t mask = size - 1;
  for (const NetMap::NodeSlot& entry : old) {
    if (entry.entry == 0) continue;
    std::size_t slot = entry.hash & mask;
    while (map.node_slots[slot].entry != 0) slot = (slot + 1) & mask;
    map.node_slots[slot] = entry;
  }
}

// Adds the node when it is new; either way returns its index. A node passed by reference is
// copied only when it is new: most connection endpoints name a node already there.
template <typename Node>
std::size_t insert_node(NetMap& map, Node&& node) {
  reserve_slots(map, map.nodes.size() + 1);
  const std::uint32_t hash = slot_hash(node);
  NetMap::NodeSlot& entry = map.node_slots[probe(map, node, hash)];
  if (entry.entry != 0) return entry.entry - 1;
  const std::size_t index = map.nodes.size();
  entry = {static_cast<std::uint32_t>(index + 1), hash};
  map.parent.push_back(index);
  map.rank.push_back(0);
  map.ring_next.push_back(index);
  map.nodes.push_back(std::forward<Node>(node));
  return index;
}

// Calls `visit` with each name of the node.
template <typename Node, typename Visit>
void for_each_name(Node& node, Visit visit) {
  std::visit(
      [&visit](auto& n) {
        using N = std::decay_t<decltype(n)>;
        if constexpr (std::is_same_v<N, NetNode::InstancePin> ||
                      std::is_same_v<N, NetNode::InstanceArrayPin>) {
          visit(n.instance_name), visit(n.pin_name);
        } else if constexpr (std::is_same_v<N, NetNode::InstanceBundleSignal>) {
          visit(n.instance_name), visit(n.bundle_port), visit(n.signal_name);
        } else {
          visit(n.name);
        }
      },
      node.value);
}

// `insert_node` with the node's long names taken from the map's pool first, so that an equal
// node already there is found by identity, not by reading the names.
std::size_t add_node_at(NetMap& map, const NetNode& node) {
  bool long_name = false;
  for_each_name(node, [&long_name](const SharedText& name) {
    long_name = long_name || name.size() > SharedText::kInlineCapacity;
  });
  if (!long_name) return insert_node(map, node);
  NetNode pooled = node;
  for_each_name(pooled, [&map](SharedText& name) { name = map.names.same(name); });
  return insert_node(map, std::move(pooled));
}

void union_at(NetMap& map, std::size_t a, std::size_t b) {
  const std::size_t ra = find(map, a);
  const std::size_t rb = find(map, b);
  if (ra == rb) return;
  if (map.rank[ra] > map.rank[rb]) {
    map.parent[rb] = ra;
  } else if (map.rank[ra] < map.rank[rb]) {
    map.parent[ra] = rb;
  } else {
    map.parent[rb] = ra;
    ++map.rank[ra];
  }
  // Splicing two rings at any of their nodes joins them into one.
  std::swap(map.ring_next[ra], map.ring_next[rb]);
}

}  // namespace

std::optional<std::size_t> node_index(const NetMap& map, const NetNode& node) {
  if (map.node_slots.empty()) return std::nullopt;
  const std::uint32_t entry = map.node_slots[probe(map, node, slot_hash(node))].entry;
  if (entry == 0) return std::nullopt;
  return entry - 1;
}

void add_node(NetMap& map, const NetNode& node) { add_node_at(map, node); }

std::size_t find(NetMap& map, std::size_t index) {
  std::size_t root = index;
  while (map.parent[root] != root) root = map.parent[root];
  while (map.parent[index] != root) {
    const std::size_t up = map.parent[index];
    map.parent[index] = root;
    index = up;
  }
  return root;
}

void union_(NetMap& map, const NetNode& a, const NetNode& b) {
  const auto ia = node_index(map, a);
  const auto ib = node_index(map, b);
  if (ia && ib) union_at(map, *ia, *ib);
}

bool has_connections(const NetMap& map, const NetNode& node) {
  const auto index = node_index(map, node);
  return index && map.ring_next[*index] != *index;
}

std::vector<NetNode> net_members(const NetMap& map, const NetNode& node) {
  const auto start = node_index(map, node);
  if (!start) return {};
  std::vector<std::size_t> indices{*start};
  for (std::size_t i = map.ring_next[*start]; i != *start; i = map.ring_next[i]) {
    indices.push_back(i);
  }
  std::sort(indices.begin(), indices.end());
  std::vector<NetNode> members;
  members.reserve(indices.size());
  for (std::size_t i : indices) members.push_back(map.nodes[i]);
  return members;
}

const IrPart* find_part(std::string_view name, const std::vector<IrPart>& parts) {
  for (const IrPart& part : parts) {
    if (part.name == name) return &part;
  }
  return nullptr;
}

std::optional<PinType> pin_type_of(std::string_view instance_name, std::string_view pin_name,
                                   const std::vector<IrInstance>& instances,
                                   const std::vector<IrPart>& parts) {
  const auto instance = std::find_if(instances.begin(), instances.end(),
                                     [&](const IrInstance& i) { return i.name == instance_name; });
  if (instance == instances.end()) return std::nullopt;
  const IrPart* part = find_part(instance->type_name, parts);
  if (part == nullptr) return std::nullopt;
  for (const IrPin& pin : part->pins) {
    if (pin.name == pin_name) return pin.pin_type;
  }
  return std::nullopt;
}

std::optional<PinType> node_type(const NetNode& node, const IrModule& module,
                                 const std::vector<IrPart>& parts) {
  if (const auto* pin = std::get_if<NetNode::InstancePin>(&node.value)) {
    return pin_type_of(pin->instance_name, pin->pin_name, module.instances, parts);
  }
  if (const auto* element = std::get_if<NetNode::InstanceArrayPin>(&node.value)) {
    return pin_type_of(element->instance_name, element->pin_name, module.instances, parts);
  }
  if (const auto* port = std::get_if<NetNode::Port>(&node.value)) {
    for (const IrPort& p : module.ports) {
      if (p.name == port->name) return p.pin_type;
    }
    return std::nullopt;
  }
  if (const auto* net = std::get_if<NetNode::Net>(&node.value)) {
    for (const IrNet& n : module.nets) {
      if (n.name == net->name) return n.pin_type;
    }
    return std::nullopt;
  }
  return std::nullopt;  // a bundle signal carries no electrical type of its own
}

std::vector<PinType> net_types(const NetMap& map, const NetNode& node, const IrModule& module,
                               const std::vector<IrPart>& parts) {
  std::vector<PinType> types;
  for (const NetNode& member : net_members(map, node)) {
    if (auto type = node_type(member, module, parts)) types.push_back(*type);
  }
  return types;
}

const SharedText* instance_name_of(const NetNode& node) {
  if (const auto* pin = std::get_if<NetNode::InstancePin>(&node.value)) {
    return &pin->instance_name;
  }
  if (const auto* element = std::get_if<NetNode::InstanceArrayPin>(&node.value)) {
    return &element->instance_name;
  }
  if (const auto* signal = std::get_if<NetNode::InstanceBundleSignal>(&node.value)) {
    return &signal->instance_name;
  }
  return nullptr;
}

Span node_span(const NetNode& node, const std::vector<IrInstance>& instances) {
  const SharedText* instance_name = instance_name_of(node);
  if (instance_name == nullptr) return Span{};
  for (const IrInstance& instance : instances) {
    if (instance.name == *instance_name) return instance.span.value_or(Span{});
  }
  return Span{};
}

NetMap build_net_map(const IrModule& module, const std::vector<IrPart>& parts) {
  std::vector<std::size_t> pin_nodes;
  return build_net_map(module, parts, pin_nodes);
}

NetMap build_net_map(const IrModule& module, const std::vector<IrPart>& parts,
                     std::vector<std::size_t>& pin_nodes) {
  // First part of each name, as `find_part` answers, without scanning the part list per instance.
  std::unordered_map<std::string_view, const IrPart*> part_by_name;
  for (const IrPart& part : parts) part_by_name.try_emplace(part.name, &part);
  std::vector<const IrPart*> instance_parts;
  instance_parts.reserve(module.instances.size());
  std::size_t pins = 0;
  for (const IrInstance& instance : module.instances) {
    auto it = part_by_name.find(instance.type_name);
    instance_parts.push_back(it == part_by_name.end() ? nullptr : it->second);
    if (instance_parts.back() != nullptr) pins += instance_parts.back()->pins.size();
  }
  const std::size_t declared =
      pins + module.ports.size() + module.nets.size() + 2 * module.net_taps.size();
  // Connection endpoints mostly name nodes already there, so the slot table, which is written
  // whole, is sized for the declared nodes and grows as others come. The lists get room for one
  // node per endpoint besides: memory not written costs nothing, and a map of a million nodes
  // grown step by step would be copied each time.
  std::size_t endpoints = 0;
  for (const IrConnection& connection : module.connections)
    endpoints += connection.from.size() + connection.to.size();

  NetMap map;
  map.parent.reserve(declared + endpoints);
  map.rank.reserve(declared + endpoints);
  map.nodes.reserve(declared + endpoints);
  map.ring_next.reserve(declared + endpoints);
  reserve_slots(map, declared);
  pin_nodes.clear();
  pin_nodes.reserve(pins);
  SharedTextPool& names = map.names;
  for (std::size_t i = 0; i < module.instances.size(); ++i) {
    if (instance_parts[i] == nullptr) continue;
    const SharedText instance = names.make(module.instances[i].name);
    for (const IrPin& pin : instance_parts[i]->pins) {
      pin_nodes.push_back(
          insert_node(map, NetNode{NetNode::InstancePin{instance, names.make(pin.name)}}));
    }
  }
  for (const IrPort& port : module.ports)
    insert_node(map, NetNode{NetNode::Port{names.make(port.name)}});
  for (const IrNet& net : module.nets)
    insert_node(map, NetNode{NetNode::Net{names.make(net.name)}});
  for (const IrNetTap& tap : module.net_taps) {
    const std::size_t tap_pin =
        insert_node(map, NetNode{NetNode::InstancePin{names.make(tap.id), SharedText("pin")}});
    const std::size_t net = insert_node(map, NetNode{NetNode::Net{names.make(tap.net)}});
    union_at(map, tap_pin, net);
  }
  std::vector<std::size_t> from;
  std::vector<std::size_t> to;
  for (const IrConnection& connection : module.connections) {
    from.clear();
    to.clear();
    for (const NetNode& node : connection.from) from.push_back(add_node_at(map, node));
    for (const NetNode& node : connection.to) to.push_back(add_node_at(map, node));
    for (std::size_t i = 1; i < from.size(); ++i) union_at(map, from.front(), from[i]);
    for (std::size_t i = 1; i < to.size(); ++i) union_at(map, to.front(), to[i]);
    if (!from.empty() && !to.empty()) union_at(map, from.front(), to.front());
  }
  return map;
}

}  // namespace vorn
