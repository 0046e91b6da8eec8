#include "model/pin_aliases.hpp"

#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>

#include "model/net_node.hpp"

namespace vorn {

namespace {

// The pin an instance's pin name renames to; null when it stays.
const SharedText* renamed_pin(const PinAliasMap& aliases, std::string_view instance_name,
                              std::string_view pin_name) {
  auto instance = aliases.find(instance_name);
  if (instance == aliases.end()) return nullptr;
  // A pin that has an alias of its own is named as written.
  if (instance->second.overrides.contains(pin_name)) return nullptr;
  auto pin = instance->second.pin_of_alias.find(pin_name);
  return pin == instance->second.pin_of_alias.end() ? nullptr : &pin->second;
}

// The names of an instance pin or bus element; null for other nodes.
std::pair<const SharedText*, SharedText*> pin_names(NetNode& node) {
  if (auto* pin = std::get_if<NetNode::InstancePin>(&node.value)) return {&pin->instance_name, &pin->pin_name};
  if (auto* element = std::get_if<NetNode::InstanceArrayPin>(&node.value)) {
    return {&element->instance_name, &element->pin_name};
  }
  return {nullptr, nullptr};
}

// The nodes of one bus range or bracketed list share their names, so each pair of names is looked
// up once and the names it renames to are copied, not made anew per node.
class Renames {
 public:
  explicit Renames(const PinAliasMap& aliases) : aliases_(aliases) {}

  void apply(NetNode& node) {
    const auto [instance_name, pin_name] = pin_names(node);
    if (instance_name == nullptr) return;
    auto [entry, fresh] = renamed_.try_emplace(Key{*instance_name, *pin_name});
    if (fresh) {
      if (const SharedText* pin = renamed_pin(aliases_, *instance_name, *pin_name)) entry->second = *pin;
    }
    if (entry->second) *pin_name = *entry->second;
  }

 private:
  struct Key {
    SharedText instance_name;
    SharedText pin_name;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& key) const noexcept {
      return key.instance_name.hash() * 31 + key.pin_name.hash();
    }
  };

  const PinAliasMap& aliases_;
  std::unordered_map<Key, std::optional<SharedText>, KeyHash> renamed_;
};

}  // namespace

PinAliasMap collect_pin_aliases(const IrModule& module) {
  PinAliasMap aliases;
  for (const IrInstance& instance : module.instances) {
    if (instance.pin_overrides.empty()) continue;
    const auto& overrides = instance.pin_overrides.items();
    InstanceAliases entry{{overrides.begin(), overrides.end()}, {}};
    // In pin-name order, so the first pin of a shared alias keeps it.
    for (const auto& [pin, alias] : entry.overrides) entry.pin_of_alias.emplace(alias, SharedText(pin));
    aliases.insert_or_assign(instance.name, std::move(entry));
  }
  return aliases;
}

void resolve_module_pin_aliases(IrModule& module) {
  PinAliasMap aliases = collect_pin_aliases(module);
  if (aliases.empty()) return;
  Renames renames(aliases);
  for (IrConnection& connection : module.connections) {
    for (NetNode& node : connection.from) renames.apply(node);
    for (NetNode& node : connection.to) renames.apply(node);
  }
}

}  // namespace vorn
