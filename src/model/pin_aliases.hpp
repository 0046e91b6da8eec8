// Renaming of connection endpoints that name an instance's pin alias instead of the pin.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "model/ir_module.hpp"
#include "text/shared_text.hpp"

namespace vorn {

// One instance's pin overrides, looked up by pin and by alias.
struct InstanceAliases {
  std::map<std::string, std::string, std::less<>> overrides;  // pin name to alias
  std::map<std::string, SharedText, std::less<>> pin_of_alias;  // alias to the pin it renames to
};

// Instance name to that instance's aliases.
using PinAliasMap = std::map<std::string, InstanceAliases, std::less<>>;

// The alias map of a module: the last instance of a name that has overrides decides for that name.
// Where several pins share an alias, the first of them in pin-name order takes it.
PinAliasMap collect_pin_aliases(const IrModule& module);

// Renames every endpoint of the module's electrical connections that is a pin of an instance with
// aliases and names one of them (and no pin of that name has an alias of its own) to the aliased
// pin. Other nodes, and bundle connections, keep their names as written. Each distinct pair of
// names is looked up once.
void resolve_module_pin_aliases(IrModule& module);

}  // namespace vorn
