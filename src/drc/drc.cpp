#include "drc/drc.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <map>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "drc/net_map.hpp"
#include "model/lower_part.hpp"
#include "text/ascii.hpp"
#include "text/join.hpp"
#include "text/shared_text.hpp"
#include "text/shared_text_pool.hpp"

namespace vorn {

namespace {

constexpr std::size_t pin_type_count = 8;

bool is_supply(std::optional<PinType> type) {
  return type == PinType::Power || type == PinType::Ground;
}

bool is_span_zero(const Span& span) { return span == Span{}; }

bool is_pin_node(const NetNode& node) {
  return std::holds_alternative<NetNode::InstancePin>(node.value) ||
         std::holds_alternative<NetNode::InstanceArrayPin>(node.value);
}

SourceDiagnostic finding(std::string message, std::string_view code, Span span,
                         std::uint8_t severity) {
  return SourceDiagnostic{std::move(message), std::string(code), span, severity, FindingKind::DesignRule};
}

// Lookups by name that answer exactly as the first-match scans of the net map's queries, each
// in constant time, so that a check run stays near-linear in the size of the module. The names
// are keyed as the net map's pool makes them, so a node's long name is found without reading it.
class Lookup {
 public:
  Lookup(const IrModule& module, const std::vector<IrPart>& parts, SharedTextPool& names)
      : module_(module), names_(names) {
    for (const IrPart& part : parts) parts_.try_emplace(part.name, &part);
    for (const IrPort& port : module.ports)
      ports_.try_emplace(names.make(port.name), port.pin_type);
    for (const IrNet& net : module.nets) nets_.try_emplace(names.make(net.name), net.pin_type);
  }

  const IrPart* part(std::string_view name) const {
    auto it = parts_.find(name);
    return it == parts_.end() ? nullptr : it->second;
  }

  std::optional<PinType> pin_type_of(const SharedText& instance_name, const SharedText& pin_name) {
    // Nodes in index order mostly take turns between the two sides of one bus pair or list.
    for (const std::optional<Answer>& answer : recent_) {
      if (answer && answer->instance_name == instance_name && answer->pin_name == pin_name)
        return answer->type;
    }
    recent_[1] = std::move(recent_[0]);
    recent_[0] = Answer{instance_name, pin_name, find_pin_type(instance_name, pin_name)};
    return recent_[0]->type;
  }

  std::optional<PinType> find_pin_type(const SharedText& instance_name,
                                       const SharedText& pin_name) {
    const auto& instances = instances_by_name();
    auto instance = instances.find(instance_name);
    if (instance == instances.end()) return std::nullopt;
    const IrPart* found = part(instance->second->type_name);
    if (found == nullptr) return std::nullopt;
    auto [pins, fresh] = pins_.try_emplace(found);
    if (fresh) {
      for (const IrPin& pin : found->pins)
        pins->second.try_emplace(names_.make(pin.name), pin.pin_type);
    }
    auto pin = pins->second.find(pin_name);
    if (pin == pins->second.end()) return std::nullopt;
    return pin->second;
  }

  std::optional<PinType> node_type(const NetNode& node) {
    if (const auto* pin = std::get_if<NetNode::InstancePin>(&node.value)) {
      return pin_type_of(pin->instance_name, pin->pin_name);
    }
    if (const auto* element = std::get_if<NetNode::InstanceArrayPin>(&node.value)) {
      return pin_type_of(element->instance_name, element->pin_name);
    }
    if (const auto* port = std::get_if<NetNode::Port>(&node.value)) {
      auto it = ports_.find(port->name);
      return it == ports_.end() ? std::nullopt : std::optional<PinType>(it->second);
    }
    if (const auto* net = std::get_if<NetNode::Net>(&node.value)) {
      auto it = nets_.find(net->name);
      return it == nets_.end() ? std::nullopt : std::optional<PinType>(it->second);
    }
    return std::nullopt;
  }

  Span node_span(const NetNode& node) const {
    const SharedText* name = instance_name_of(node);
    if (name == nullptr) return Span{};
    const auto& instances = instances_by_name();
    auto it = instances.find(*name);
    if (it == instances.end()) return Span{};
    return it->second->span.value_or(Span{});
  }

 private:
  // Built on first use: most pin types come from the pins themselves (see `NetSets`).
  const std::unordered_map<SharedText, const IrInstance*>& instances_by_name() const {
    if (!instances_built_) {
      for (const IrInstance& instance : module_.instances) {
        instances_.try_emplace(names_.make(instance.name), &instance);
      }
      instances_built_ = true;
    }
    return instances_;
  }

  struct Answer {
    SharedText instance_name;
    SharedText pin_name;
    std::optional<PinType> type;
  };

  const IrModule& module_;
  SharedTextPool& names_;
  // The last two answers of `pin_type_of`, latest first.
  std::array<std::optional<Answer>, 2> recent_;
  std::unordered_map<std::string_view, const IrPart*> parts_;
  mutable std::unordered_map<SharedText, const IrInstance*> instances_;
  mutable bool instances_built_ = false;
  std::unordered_map<const IrPart*, std::unordered_map<SharedText, PinType>> pins_;
  std::unordered_map<SharedText, PinType> ports_;
  std::unordered_map<SharedText, PinType> nets_;
};

// What the checks ask of one set, counted once over its members.
struct SetSummary {
  std::array<std::uint32_t, pin_type_count> type_counts{};
  std::uint32_t suppliers = 0;          // members that supply a supply pin
  bool has_port = false;
  bool has_pin_or_port_supply = false;  // supply that a supply net needs (nets do not count)
};

// The members of every set, grouped once after all unions: each set gets a dense number, its
// members in index order and a summary, so that no check scans the whole map per pin.
class NetSets {
 public:
  // `known_types` holds the types already known by node index (those of pins of first-named
  // instances); the others are looked up.
  NetSets(NetMap& map, Lookup& lookup, std::vector<std::optional<PinType>> known_types,
          const std::vector<bool>& known)
      : map_(map), types_(std::move(known_types)) {
    const std::size_t n = map.nodes.size();
    set_of_.resize(n);
    // Number the sets by their roots, in order of first appearance.
    std::vector<std::uint32_t> set_of_root(n, unnumbered);
    std::uint32_t sets = 0;
    for (std::size_t i = 0; i < n; ++i) {
      std::uint32_t& set = set_of_root[find(map, i)];
      if (set == unnumbered) set = sets++;
      set_of_[i] = set;
      if (!known[i]) types_[i] = lookup.node_type(map.nodes[i]);
    }
    offsets_.assign(sets + 1, 0);
    for (std::size_t i = 0; i < n; ++i) ++offsets_[set_of_[i] + 1];
    for (std::size_t s = 0; s < sets; ++s) offsets_[s + 1] += offsets_[s];
    std::vector<std::size_t> fill(offsets_.begin(), offsets_.end() - 1);
    members_.resize(n);
    for (std::size_t i = 0; i < n; ++i) members_[fill[set_of_[i]]++] = i;

    summaries_.resize(sets);
    for (std::size_t i = 0; i < n; ++i) {
      SetSummary& summary = summaries_[set_of_[i]];
      const NetNode& node = map.nodes[i];
      if (types_[i]) ++summary.type_counts[static_cast<std::size_t>(*types_[i])];
      const bool is_port = std::holds_alternative<NetNode::Port>(node.value);
      if (is_port) summary.has_port = true;
      if (supplies(i)) ++summary.suppliers;
      if ((is_pin_node(node) || is_port) && is_supply(types_[i])) {
        summary.has_pin_or_port_supply = true;
      }
    }
  }

  // Only asked of nodes the map was built with.
  std::size_t index(const NetNode& node) const { return *node_index(map_, node); }
  std::uint32_t set(std::size_t index) const { return set_of_[index]; }
  std::size_t set_count() const { return summaries_.size(); }
  std::optional<PinType> type(std::size_t index) const { return types_[index]; }
  const NetNode& node(std::size_t index) const { return map_.nodes[index]; }

  std::span<const std::size_t> members(std::uint32_t set) const {
    return {members_.data() + offsets_[set], offsets_[set + 1] - offsets_[set]};
  }
  bool connected(std::size_t index) const { return members(set_of_[index]).size() > 1; }
  const SetSummary& summary(std::size_t index) const { return summaries_[set_of_[index]]; }

  // A bundle signal never supplies; every other member supplies by its own supply type.
  bool supplies(std::size_t index) const {
    return !std::holds_alternative<NetNode::InstanceBundleSignal>(map_.nodes[index].value) &&
           is_supply(types_[index]);
  }

 private:
  static constexpr std::uint32_t unnumbered = ~std::uint32_t{0};

  const NetMap& map_;
  std::vector<std::uint32_t> set_of_;
  std::vector<std::optional<PinType>> types_;
  std::vector<std::size_t> offsets_;
  std::vector<std::size_t> members_;
  std::vector<SetSummary> summaries_;
};

std::size_t count(const SetSummary& summary, PinType type) {
  return summary.type_counts[static_cast<std::size_t>(type)];
}

bool nc_covers(const NcSpec& nc, const std::string& pin_name) {
  if (std::holds_alternative<NcSpec::All>(nc.value)) return true;
  if (const auto* pins = std::get_if<NcSpec::Pins>(&nc.value)) {
    return std::find(pins->pins.begin(), pins->pins.end(), pin_name) != pins->pins.end();
  }
  return false;
}

struct PartInstance {
  const IrInstance* instance;
  const IrPart* part;
  std::size_t first_pin;  // where the node indices of its pins start in `PinNodes`
};

// The node index of every pin of every instance with a part, in instance and pin order, looked
// up once for all the checks.
using PinNodes = std::vector<std::size_t>;

void check_unconnected(const std::vector<PartInstance>& instances, const PinNodes& pin_nodes,
                       const NetSets& sets,
                       std::vector<SourceDiagnostic>& out) {
  for (const auto& [instance, part, first_pin] : instances) {
    const Span span = instance->span.value_or(Span{});
    for (std::size_t p = 0; p < part->pins.size(); ++p) {
      const IrPin& pin = part->pins[p];
      const std::size_t index = pin_nodes[first_pin + p];
      const bool connected = sets.connected(index);
      if (pin.pin_type == PinType::NoConnect) {
        if (connected) {
          out.push_back(finding("NoConnect pin " + instance->name + "." + pin.name +
                                    " has connections (should be unconnected)",
                                "DRC-W004", span, severity_warning));
        }
        continue;
      }
      if (nc_covers(instance->nc, pin.name)) continue;
      if (!connected) {
        out.push_back(finding("Unconnected pin: " + instance->name + "." + pin.name + " (" +
                                  std::string(pin_type_name(pin.pin_type)) + ")",
                              "DRC-E001", span, severity_warning));
        continue;
      }
      if (pin.pin_type == PinType::Bidirectional) {
        const SetSummary& summary = sets.summary(index);
        if (count(summary, PinType::Output) == 0 && count(summary, PinType::Power) == 0 &&
            count(summary, PinType::Bidirectional) < 2) {
          out.push_back(finding("Floating bidirectional pin: " + instance->name + "." + pin.name +
                                    " has no driver on net",
                                "DRC-W001", span, severity_warning));
        }
      }
    }
  }
}

void check_power(const IrModule& module, const std::vector<PartInstance>& instances,
                 const PinNodes& pin_nodes, const NetSets& sets, std::vector<SourceDiagnostic>& out) {
  for (const auto& [instance, part, first_pin] : instances) {
    for (std::size_t p = 0; p < part->pins.size(); ++p) {
      const IrPin& pin = part->pins[p];
      if (pin.pin_type != PinType::Power && pin.pin_type != PinType::Ground) continue;
      const std::size_t index = pin_nodes[first_pin + p];
      const std::size_t others = sets.summary(index).suppliers - (sets.supplies(index) ? 1 : 0);
      if (others == 0) {
        out.push_back(finding("Supply pin " + instance->name + "." + pin.name +
                                  " not connected to any supply net",
                              "DRC-E002", instance->span.value_or(Span{}), severity_error));
      }
    }
  }
  std::unordered_set<std::string_view> tapped;
  for (const IrNetTap& tap : module.net_taps) tapped.insert(tap.net);
  for (const IrNet& net : module.nets) {
    if (net.pin_type != PinType::Power && net.pin_type != PinType::Ground) continue;
    if (tapped.contains(net.name)) continue;
    const std::size_t index = sets.index(NetNode{NetNode::Net{SharedText(net.name)}});
    if (!sets.summary(index).has_pin_or_port_supply) {
      out.push_back(finding("Supply net '" + net.name + "' has no supply-type pin connected",
                            "DRC-W002", Span{}, severity_warning));
    }
  }
}

// Debug-text order, and index order between equal texts.
bool before(const NetSets& sets, std::size_t a, std::size_t b) {
  const auto order = compare_node_debug(sets.node(a), sets.node(b));
  return order < 0 || (order == 0 && a < b);
}

// The members of a set whose type is the given one, in debug-text order. Only the members that
// a finding names are ever ordered, so a large net without findings costs no sort.
std::vector<std::size_t> sorted_members_of_type(const NetSets& sets, std::uint32_t set,
                                                PinType type) {
  std::vector<std::size_t> sorted;
  for (std::size_t member : sets.members(set)) {
    if (sets.type(member) == type) sorted.push_back(member);
  }
  std::sort(sorted.begin(), sorted.end(),
            [&sets](std::size_t a, std::size_t b) { return before(sets, a, b); });
  return sorted;
}

// The span of the first member, in debug-text order, that has a location; else the all-zero span.
Span first_located_span(const NetSets& sets, const Lookup& lookup, std::uint32_t set) {
  Span span{};
  std::size_t first = 0;
  for (std::size_t member : sets.members(set)) {
    const Span member_span = lookup.node_span(sets.node(member));
    if (is_span_zero(member_span)) continue;
    if (is_span_zero(span) || before(sets, member, first)) {
      span = member_span;
      first = member;
    }
  }
  return span;
}

void check_type_mismatch(const std::vector<PartInstance>& instances, const PinNodes& pin_nodes,
                         const NetSets& sets, const Lookup& lookup,
                         std::vector<SourceDiagnostic>& out) {
  // Two pins have equal member lists exactly when they share a set, so a net is known by its
  // set.
  std::vector<bool> examined(sets.set_count(), false);
  for (const auto& [instance, part, first_pin] : instances) {
    for (std::size_t p = 0; p < part->pins.size(); ++p) {
      if (part->pins[p].pin_type == PinType::NoConnect) continue;
      const std::size_t index = pin_nodes[first_pin + p];
      if (!sets.connected(index)) continue;
      const std::uint32_t set = sets.set(index);
      if (examined[set]) continue;
      examined[set] = true;

      const SetSummary& summary = sets.summary(index);
      const std::size_t outputs = count(summary, PinType::Output);
      if (outputs >= 2) {
        std::vector<std::string> labels;
        for (std::size_t member : sorted_members_of_type(sets, set, PinType::Output)) {
          labels.push_back(node_display(sets.node(member)));
        }
        out.push_back(finding("Output-to-output short: " + std::to_string(outputs) +
                                  " outputs connected on same net (" + join(labels, ", ") + ")",
                              "DRC-E004", first_located_span(sets, lookup, set), severity_error));
      }

      const bool driven = count(summary, PinType::Output) > 0 ||
                          count(summary, PinType::Passive) > 0 ||
                          count(summary, PinType::Power) > 0 ||
                          count(summary, PinType::Bidirectional) > 0 ||
                          count(summary, PinType::OpenCollector) > 0 || summary.has_port;
      if (driven && count(summary, PinType::OpenCollector) > 0 &&
          count(summary, PinType::Passive) == 0) {
        for (std::size_t member : sorted_members_of_type(sets, set, PinType::OpenCollector)) {
          const NetNode& node = sets.node(member);
          out.push_back(finding("Open collector pin " + node_display(node) +
                                    " without pull-up resistor on net",
                                "DRC-E006", lookup.node_span(node), severity_error));
        }
      }
      if (!driven && count(summary, PinType::Input) > 0) {
        for (std::size_t member : sorted_members_of_type(sets, set, PinType::Input)) {
          const NetNode& node = sets.node(member);
          out.push_back(finding("Undriven input pin: " + node_display(node) +
                                    " has no driver on net",
                                "DRC-E005", lookup.node_span(node), severity_error));
        }
      }
    }
  }
}

void check_naming(const IrModule& module, const std::vector<bool>& first_of_name,
                  std::vector<SourceDiagnostic>& out) {
  for (std::size_t i = 0; i < module.instances.size(); ++i) {
    const IrInstance& instance = module.instances[i];
    if (!first_of_name[i]) {
      out.push_back(finding("Duplicate instance name: '" + instance.name +
                                "' already exists in module '" + module.name + "'",
                            "DRC-E007", instance.span.value_or(Span{}), severity_error));
    }
  }
  // Groups follow each other in the byte order of their lower-case form. Port and net names are
  // ASCII, so ASCII lower case is their whole lower-case mapping.
  std::map<std::string, std::vector<std::string_view>> groups;
  for (const IrPort& port : module.ports) groups[ascii_lower(port.name)].push_back(port.name);
  for (const IrNet& net : module.nets) groups[ascii_lower(net.name)].push_back(net.name);
  for (auto& [lower, names] : groups) {
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    if (names.size() < 2) continue;
    std::string list;
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (i > 0) list += ", ";
      list += "'";
      list += names[i];
      list += "'";
    }
    out.push_back(finding("Similar labels differing only in case: " + list, "DRC-W005", Span{},
                          severity_warning));
  }
}

void check_params(const std::vector<PartInstance>& instances,
                  std::vector<SourceDiagnostic>& out) {
  for (const PartInstance& entry : instances) {
    const IrInstance* instance = entry.instance;
    for (const IrParam& param : entry.part->params) {
      if (param.default_) continue;
      const bool set = std::any_of(instance->params.begin(), instance->params.end(),
                                   [&](const NamedValue& value) { return value.name == param.name; });
      if (!set) {
        out.push_back(finding("Missing required parameter '" + param.name + "' for instance '" +
                                  instance->name + "' (type '" + instance->type_name + "')",
                              "DRC-W006", instance->span.value_or(Span{}), severity_warning));
      }
    }
  }
}

void check_net_usage(const IrModule& module, std::vector<SourceDiagnostic>& out) {
  if (module.nets.empty() && module.net_taps.empty()) return;
  // Only a pin endpoint named "pin" can feed a tap, so only those instance names are kept. Equal
  // long names of a module's connections share one text: each is hashed and compared without
  // being read.
  std::unordered_set<SharedText, SharedTextHash, std::equal_to<>> tap_pins;
  std::unordered_set<SharedText, SharedTextHash, std::equal_to<>> nets;
  auto collect = [&](const NetNode& node) {
    if (const auto* pin = std::get_if<NetNode::InstancePin>(&node.value)) {
      if (pin->pin_name == "pin") tap_pins.insert(pin->instance_name);
    } else if (const auto* element = std::get_if<NetNode::InstanceArrayPin>(&node.value)) {
      if (element->pin_name == "pin") tap_pins.insert(element->instance_name);
    } else if (const auto* net = std::get_if<NetNode::Net>(&node.value)) {
      nets.insert(net->name);
    }
  };
  for (const IrConnection& connection : module.connections) {
    for (const NetNode& node : connection.from) collect(node);
    for (const NetNode& node : connection.to) collect(node);
  }
  std::unordered_set<std::string_view> tapped;
  for (const IrNetTap& tap : module.net_taps) {
    tapped.insert(tap.net);
    if (tap_pins.contains(tap.id) || nets.contains(tap.net)) continue;
    out.push_back(finding("net tap `" + tap.id + "` on net `" + tap.net +
                              "` has no incoming connection \xE2\x80\x94 it is dangling on the "
                              "schematic",
                          "W_NET_TAP_ORPHAN", tap.span.value_or(Span{}), severity_warning));
  }
  for (const IrNet& net : module.nets) {
    if (tapped.contains(net.name) || nets.contains(net.name)) continue;
    out.push_back(finding("net `" + net.name + "` is declared in `nets {}` but no pin or tap "
                              "references it",
                          "W_NET_UNUSED", Span{}, severity_warning));
  }
}

// Instances that list codes to ignore, by the line their declaration starts on.
std::unordered_multimap<std::uint32_t, const IrInstance*> ignoring_instances(
    const IrModule& module) {
  std::unordered_multimap<std::uint32_t, const IrInstance*> by_line;
  for (const IrInstance& instance : module.instances) {
    if (instance.span && instance.span->line != 0 && !instance.drc_ignore.empty()) {
      by_line.emplace(instance.span->line, &instance);
    }
  }
  return by_line;
}

bool ignored_by(const std::unordered_multimap<std::uint32_t, const IrInstance*>& by_line,
                const SourceDiagnostic& finding) {
  // A finding without a location belongs to no line and is never suppressed.
  if (!finding.code || finding.span.line == 0) return false;
  const std::string code = ascii_upper(*finding.code);
  auto [first, last] = by_line.equal_range(finding.span.line);
  for (auto it = first; it != last; ++it) {
    const auto& codes = it->second->drc_ignore;
    if (std::find(codes.begin(), codes.end(), code) != codes.end()) return true;
  }
  return false;
}

}  // namespace

bool not_ignored(const IrModule& module, const SourceDiagnostic& finding) {
  return !ignored_by(ignoring_instances(module), finding);
}

std::vector<std::string> output_labels(const std::vector<NetNode>& members, const IrModule& module,
                                       const std::vector<IrPart>& parts) {
  std::vector<std::string> labels;
  for (const NetNode& member : members) {
    if (node_type(member, module, parts) == PinType::Output) labels.push_back(node_display(member));
  }
  return labels;
}

bool debug_text_order(const NetNode& a, const NetNode& b) {
  return compare_node_debug(a, b) < 0;
}

std::vector<SourceDiagnostic> run_drc(const IrModule& module, const std::vector<IrPart>& parts,
                                      const DrcOptions& options) {
  PinNodes pin_nodes;
  NetMap map = build_net_map(module, parts, pin_nodes);
  Lookup lookup(module, parts, map.names);

  std::vector<bool> first_of_name(module.instances.size(), false);
  {
    std::unordered_set<std::string_view> seen;
    seen.reserve(module.instances.size());
    for (std::size_t i = 0; i < module.instances.size(); ++i) {
      first_of_name[i] = seen.insert(module.instances[i].name).second;
    }
  }

  // A pin's type is that of the first instance of its name; for the pins of such an instance it
  // is known without a lookup. The first pin of a name decides, as later ones share its node.
  std::vector<PartInstance> with_part;
  std::vector<std::optional<PinType>> known_types(map.nodes.size());
  std::vector<bool> known(map.nodes.size(), false);
  std::size_t first_pin = 0;
  for (std::size_t i = 0; i < module.instances.size(); ++i) {
    const IrInstance& instance = module.instances[i];
    const IrPart* part = lookup.part(instance.type_name);
    if (part == nullptr) continue;
    with_part.push_back({&instance, part, first_pin});
    for (std::size_t p = 0; p < part->pins.size() && first_of_name[i]; ++p) {
      const std::size_t node = pin_nodes[first_pin + p];
      if (known[node]) continue;
      known[node] = true;
      known_types[node] = part->pins[p].pin_type;
    }
    first_pin += part->pins.size();
  }
  const NetSets sets(map, lookup, std::move(known_types), known);

  std::vector<SourceDiagnostic> out;
  if (options.check_unconnected) check_unconnected(with_part, pin_nodes, sets, out);
  if (options.check_power) check_power(module, with_part, pin_nodes, sets, out);
  if (options.check_type_mismatch) check_type_mismatch(with_part, pin_nodes, sets, lookup, out);
  if (options.check_naming) check_naming(module, first_of_name, out);
  if (options.check_params) check_params(with_part, out);
  check_net_usage(module, out);

  const auto by_line = ignoring_instances(module);
  if (!by_line.empty()) {
    std::erase_if(out, [&](const SourceDiagnostic& finding) { return ignored_by(by_line, finding); });
  }
  return out;
}

}  // namespace vorn
