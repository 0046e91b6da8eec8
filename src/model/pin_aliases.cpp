#include "model/pin_aliases.hpp"

#include <string_view>
#include <utility>
#include <variant>

namespace vorn {

namespace {

void rename_pin(const PinAliasMap& aliases, std::string_view instance_name, std::string& pin_name) {
  auto instance = aliases.find(instance_name);
  if (instance == aliases.end()) return;
  // A pin that has an alias of its own is named as written.
  if (instance->second.overrides.contains(pin_name)) return;
  auto pin = instance->second.pin_of_alias.find(pin_name);
  if (pin != instance->second.pin_of_alias.end()) pin_name = pin->second;
}

}  // namespace

PinAliasMap collect_pin_aliases(const IrModule& module) {
  PinAliasMap aliases;
  for (const IrInstance& instance : module.instances) {
    if (instance.pin_overrides.empty()) continue;
    InstanceAliases entry{instance.pin_overrides.items(), {}};
    // In pin-name order, so the first pin of a shared alias keeps it.
    for (const auto& [pin, alias] : entry.overrides) entry.pin_of_alias.emplace(alias, pin);
    aliases.insert_or_assign(instance.name, std::move(entry));
  }
  return aliases;
}

void resolve_pin_aliases(const PinAliasMap& aliases, NetNode& node) {
  if (auto* pin = std::get_if<NetNode::InstancePin>(&node.value)) {
    rename_pin(aliases, pin->instance_name, pin->pin_name);
  } else if (auto* element = std::get_if<NetNode::InstanceArrayPin>(&node.value)) {
    rename_pin(aliases, element->instance_name, element->pin_name);
  }
}

void resolve_module_pin_aliases(IrModule& module) {
  PinAliasMap aliases = collect_pin_aliases(module);
  if (aliases.empty()) return;
  for (IrConnection& connection : module.connections) {
    for (NetNode& node : connection.from) resolve_pin_aliases(aliases, node);
    for (NetNode& node : connection.to) resolve_pin_aliases(aliases, node);
  }
}

}  // namespace vorn
