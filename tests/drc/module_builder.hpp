// Small modules and parts built by hand for the net-map and rule-check tests.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/ir_module.hpp"
#include "model/part.hpp"
#include "model/net_node.hpp"

namespace vorn::testing {

// A node for a whole pin. The net map keeps it apart from any array element of that pin, so
// pin("R1", "1") and element("R1", "1", 0) are two different nodes.
inline NetNode pin(std::string_view instance, std::string_view pin_name) {
  return NetNode{NetNode::InstancePin{SharedText(instance), SharedText(pin_name)}};
}
// One indexed element of an array pin. Each index is a node of its own.
inline NetNode element(std::string_view instance, std::string_view pin_name, std::uint32_t index) {
  return NetNode{NetNode::InstanceArrayPin{SharedText(instance), SharedText(pin_name), index}};
}
inline NetNode signal(std::string_view instance, std::string_view port, std::string_view name) {
  return NetNode{NetNode::InstanceBundleSignal{SharedText(instance), SharedText(port), SharedText(name)}};
}
// Port and net nodes carry only a name, so they have no location of their own.
inline NetNode port(std::string_view name) { return NetNode{NetNode::Port{SharedText(name)}}; }
inline NetNode net(std::string_view name) { return NetNode{NetNode::Net{SharedText(name)}}; }

// A span on its own line, so that a finding's line tells which element it belongs to.
inline Span line_span(std::uint32_t line) { return Span{line * 100, line * 100 + 10, line, 1}; }

// An evaluated parameter assignment; the value plays no part in the checks.
inline NamedValue set_param(std::string name) {
  return NamedValue{std::move(name), TypedValue{TypedValue::Int{1}}};
}

// Pins keep the listed order. Each parameter pair gives a name and whether it has a default: REQ's
// {"tol", true} gets a default, while "value" and "power" are left without one.
inline IrPart make_part(std::string name, std::initializer_list<std::pair<const char*, PinType>> pins,
                        std::initializer_list<std::pair<const char*, bool>> params = {}) {
  IrPart part;
  part.name = std::move(name);
  for (const auto& [pin_name, type] : pins) {
    IrPin p;
    p.name = pin_name;
    p.pin_type = type;
    part.pins.push_back(std::move(p));
  }
  for (const auto& [param_name, has_default] : params) {
    IrParam param;
    param.name = param_name;
    if (has_default) param.default_ = set_param(param_name);
    part.params.push_back(std::move(param));
  }
  return part;
}

// The parts every rule-check case may instantiate.
inline std::vector<IrPart> standard_parts() {
  // REQ is the only part with parameters, and two of them have no default.
  return {
      make_part("IN", {{"A", PinType::Input}}),
      make_part("OUT", {{"Y", PinType::Output}}),
      make_part("BIDI", {{"IO", PinType::Bidirectional}}),
      make_part("PWR", {{"VCC", PinType::Power}}),
      make_part("GND", {{"G", PinType::Ground}}),
      make_part("OC", {{"Q", PinType::OpenCollector}}),
      make_part("R", {{"1", PinType::Passive}, {"2", PinType::Passive}}),
      make_part("NCP", {{"A", PinType::Input}, {"NC", PinType::NoConnect}}),
      make_part("BUS", {{"D", PinType::Input}}),
      make_part("REQ", {{"P", PinType::Passive}}, {{"value", false}, {"tol", true}, {"power", false}}),
  };
}

// Collects one module's instances, ports, nets, taps and connections through chained calls, each
// of which returns the builder. Entries keep the order of the calls, and nothing is deduplicated,
// so repeated names stay as separate entries.
class ModuleBuilder {
 public:
  // The module is named "top" unless another name is given.
  explicit ModuleBuilder(std::string name = "top") { module_.name = std::move(name); }

  // An instance on the given line, or on the next free line when none is given.
  ModuleBuilder& instance(std::string name, std::string type, std::optional<std::uint32_t> line = {}) {
    IrInstance instance;
    instance.name = std::move(name);
    instance.type_name = std::move(type);
    instance.span = line_span(line.value_or(next_line_));
    next_line_ = instance.span->line + 1;
    module_.instances.push_back(std::move(instance));
    return *this;
  }
  // Adjusts the last instance added.
  IrInstance& last() { return module_.instances.back(); }

  ModuleBuilder& port_(std::string name, PinType type) {
    IrPort p;
    p.name = std::move(name);
    p.pin_type = type;
    module_.ports.push_back(std::move(p));
    return *this;
  }
  ModuleBuilder& net_(std::string name, PinType type) {
    IrNet n;
    n.name = std::move(name);
    n.pin_type = type;
    module_.nets.push_back(std::move(n));
    return *this;
  }
  // A tap always needs an explicit line. Its net name is not checked against the declared nets, so
  // it may name a net that was never declared.
  ModuleBuilder& tap(std::string id, std::string net_name, std::uint32_t line) {
    IrNetTap t;
    t.id = std::move(id);
    t.net = std::move(net_name);
    t.span = line_span(line);
    module_.net_taps.push_back(std::move(t));
    return *this;
  }
  ModuleBuilder& connect(std::vector<NetNode> from, std::vector<NetNode> to) {
    module_.connections.push_back(connection(std::move(from), std::move(to)));
    return *this;
  }
  // Same shape as connect, but stored in the bundle connection list instead of the plain one.
  ModuleBuilder& bundle_connect(std::vector<NetNode> from, std::vector<NetNode> to) {
    module_.bundle_connections.push_back(connection(std::move(from), std::move(to)));
    return *this;
  }

  // Returns a copy, so the builder can keep growing and build further modules.
  IrModule build() const { return module_; }

 private:
  static IrConnection connection(std::vector<NetNode> from, std::vector<NetNode> to) {
    IrConnection c;
    c.from = std::move(from);
    c.to = std::move(to);
    return c;
  }

  IrModule module_;
  std::uint32_t next_line_ = 1;
};

}  // namespace vorn::testing
