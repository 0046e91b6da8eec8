/*
 * Checks a module's bundle links and rewrites them into plain per-signal connections.
 * lower_bundles turns bundle definitions into IrBundles, deriving each signal's direction from its
 * electrical type. BundleLookup indexes bundles and modules by name; its bundle_ports maps the
 * bundle-typed ports of a module and of its instances. rewritten_bundle_links walks the
 * connections with a LinkChecker: each "==" link is expanded into one connection per signal, and
 * each endpoint naming a bundle signal becomes an instance pin. Connections that produce an error
 * finding are dropped. check_bundle_links stores the result in the module.
 */
#include "analysis/bundle_links.hpp"

#include <utility>
#include <variant>

#include "model/lower_params.hpp"
#include "model/lower_part.hpp"

namespace vorn {

namespace {

// Unambiguous for any two texts: the owner's length leads.
std::string port_key(std::string_view owner, std::string_view port) {
  // The length prefix keeps pairs apart. Owner "u1" with port "bus" gives "2:u1bus", while owner
  // "u" with port "1bus" gives "1:u1bus".
  std::string key = std::to_string(owner.size());
  key.reserve(key.size() + 1 + owner.size() + port.size());
  key += ':';
  key += owner;
  key += port;
  return key;
}

// Owner "u1" and port "bus" give "`u1.bus`".
std::string quoted_pair(std::string_view owner, std::string_view port) {
  std::string text = "`";
  text += owner;
  text += '.';
  text += port;
  text += '`';
  return text;
}

bool has_bundle_signal(const NodeList& nodes) {
  for (const NetNode& node : nodes) {
    if (std::holds_alternative<NetNode::InstanceBundleSignal>(node.value)) return true;
  }
  return false;
}

// True as soon as one connection is a "==" link or names a bundle signal; false for an empty list.
bool needs_rewrite(const IrModule& module) {
  for (const IrConnection& connection : module.connections) {
    if (read_by_bundle_checks(connection)) return true;
  }
  return false;
}

// Linear search by name; the first signal with that name wins, and nullptr is returned when none
// matches.
const IrBundleSignal* find_signal(const IrBundle& bundle, std::string_view name) {
  for (const IrBundleSignal& signal : bundle.signals) {
    if (signal.name == name) return &signal;
  }
  return nullptr;
}

// Holds references to the module, lookup and findings list, so all three must outlive the checker.
// The port map is built once in the constructor and shared by every connection it checks.
class LinkChecker {
 public:
  LinkChecker(const IrModule& module, const BundleLookup& lookup, std::vector<SourceDiagnostic>& findings)
      : module_(module), lookup_(lookup), ports_(lookup.bundle_ports(module)), findings_(findings) {}

  // Appends the per-signal connections of one "==" link to `out`.
  void expand_link(const IrConnection& link, std::vector<IrConnection>& out) {
    // Findings fall back to an empty span, while the expanded connections below copy the link's
    // optional span as it is.
    const Span span = link.span.value_or(Span{});
    const auto left = bundle_endpoint_key(link.from, module_.name);
    if (!left) {
      report("left side of `==` must be an `instance.bundle_port` or a module bundle port", "E_BUNDLE_001", span);
      return;
    }
    const auto right = bundle_endpoint_key(link.to, module_.name);
    if (!right) {
      report("right side of `==` must be an `instance.bundle_port` or a module bundle port", "E_BUNDLE_001", span);
      return;
    }
    // The checks run in a fixed order, and the first failure reports a single finding and adds no
    // connection.
    const auto left_type = bundle_type_of(ports_, left->owner, left->port);
    if (!left_type) {
      report("left side of `==`: " + quoted_pair(left->owner, left->port) + " is not a bundle-typed port",
             "E_BUNDLE_001", span);
      return;
    }
    const auto right_type = bundle_type_of(ports_, right->owner, right->port);
    if (!right_type) {
      report("right side of `==`: " + quoted_pair(right->owner, right->port) + " is not a bundle-typed port",
             "E_BUNDLE_001", span);
      return;
    }
    if (*left_type != *right_type) {
      report("bundle type mismatch: " + quoted_pair(left->owner, left->port) + " is `" + std::string(*left_type) +
                 "` but " + quoted_pair(right->owner, right->port) + " is `" + std::string(*right_type) + "`",
             "E_BUNDLE_003", span);
      return;
    }
    const IrBundle* bundle = lookup_.bundle(*left_type);
    if (bundle == nullptr) {
      report("bundle type `" + std::string(*left_type) + "` is not defined", "E_BUNDLE_003", span);
      return;
    }
    // With a bundle whose signals are SDA (Bidirectional) and SCL (Input), the link u1.bus ==
    // u2.bus yields u1.bus_SDA–u2.bus_SDA and u1.bus_SCL–u2.bus_SCL.
    for (const IrBundleSignal& signal : bundle->signals) {
      // An Output or Power signal would be driven from both ends. It is reported and skipped,
      // while the bundle's other signals are still expanded.
      if (signal.direction == SignalDirection::Output || signal.direction == SignalDirection::Power) {
        report("direction conflict on bundle `" + bundle->name + "` signal `" + signal.name +
                   "`: both endpoints drive it (" + std::string(signal_direction_name(signal.direction)) + ")",
               "E_BUNDLE_002", span);
        continue;
      }
      IrConnection connection;
      connection.span = link.span;
      // A module-port side becomes a Port node and an instance side becomes an InstancePin of that
      // instance, both named port_signal.
      connection.from.push_back(expand_bundle_endpoint(left->owner, left->port, signal.name, left->is_module_port));
      connection.to.push_back(expand_bundle_endpoint(right->owner, right->port, signal.name, right->is_module_port));
      out.push_back(std::move(connection));
    }
  }

  // Rewrites every bundle-signal endpoint of `connection`; false when one of them gave a finding.
  bool resolve_signals(IrConnection& connection) {
    // Non-bundle endpoints pass unchanged, so connections without bundle signals come back as they
    // were.
    const Span span = connection.span.value_or(Span{});
    bool ok = true;
    // Every endpoint is examined, so each bad one is reported.
    for (NetNode& node : connection.from) ok = resolve_signal(node, span) && ok;
    for (NetNode& node : connection.to) ok = resolve_signal(node, span) && ok;
    // One bad endpoint makes the caller drop the whole connection.
    return ok;
  }

 private:
  // Only InstanceBundleSignal nodes are rewritten; any other node is accepted as it is. u1.bus.SDA
  // becomes the pin bus_SDA of u1.
  bool resolve_signal(NetNode& node, Span span) {
    auto* ref = std::get_if<NetNode::InstanceBundleSignal>(&node.value);
    if (ref == nullptr) return true;
    // The instance name is used as the owner key, so it matches the ports of instances of modules
    // in the file, or the module's own ports when it is the module's name.
    const auto type = bundle_type_of(ports_, ref->instance_name, ref->bundle_port);
    if (!type) {
      report("endpoint " + quoted_pair(ref->instance_name, ref->bundle_port) +
                 " is not a bundle-typed port; cannot resolve `." + ref->signal_name.str() + "`",
             "E_BUNDLE_004", span);
      return false;
    }
    const IrBundle* bundle = lookup_.bundle(*type);
    if (bundle == nullptr) {
      report("bundle type `" + std::string(*type) + "` referenced by " +
                 quoted_pair(ref->instance_name, ref->bundle_port) + " is not defined",
             "E_BUNDLE_003", span);
      return false;
    }
    if (find_signal(*bundle, ref->signal_name) == nullptr) {
      report("signal `" + ref->signal_name.str() + "` is not part of bundle `" + bundle->name +
                 "` (referenced as `" + node_display(node) + "`)",
             "E_BUNDLE_004", span);
      return false;
    }
    SharedText pin_name(bundle_signal_name(ref->bundle_port, ref->signal_name));
    // The new value is built from ref's fields before the assignment replaces the alternative that
    // ref points into.
    node.value = NetNode::InstancePin{std::move(ref->instance_name), std::move(pin_name)};
    return true;
  }

  void report(std::string message, const char* code, Span span) {
    findings_.push_back(bundle_diagnostic(std::move(message), code, span));
  }

  const IrModule& module_;
  const BundleLookup& lookup_;
  // Its values are views of the port bundle_type strings of the modules the lookup was built from.
  const BundlePortMap ports_;
  std::vector<SourceDiagnostic>& findings_;
};

}  // namespace

bool read_by_bundle_checks(const IrConnection& connection) {
  // Any node of either side holding a bundle signal counts.
  return connection.is_equality || has_bundle_signal(connection.from) || has_bundle_signal(connection.to);
}

void BundlePortMap::set(std::string_view owner, std::string_view port, std::string_view bundle_type) {
  // A later set for the same owner and port replaces the earlier type. The type is stored as a
  // view, so its text must outlive the map.
  types_.insert_or_assign(port_key(owner, port), bundle_type);
}

std::optional<std::string_view> BundlePortMap::find(std::string_view owner, std::string_view port) const {
  const auto it = types_.find(port_key(owner, port));
  if (it == types_.end()) return std::nullopt;
  return it->second;
}

BundleLookup::BundleLookup(const std::vector<IrBundle>& bundles, const std::vector<IrModule>& modules) {
  // Keys are views of the names; insert_or_assign lets a later bundle or module of the same name
  // win.
  for (const IrBundle& bundle : bundles) bundles_.insert_or_assign(bundle.name, &bundle);
  for (const IrModule& module : modules) modules_.insert_or_assign(module.name, &module);
}

const IrBundle* BundleLookup::bundle(std::string_view name) const {
  const auto it = bundles_.find(name);
  return it == bundles_.end() ? nullptr : it->second;
}

// The module's own ports are keyed by the module's name, and instance ports by the instance's
// name. Instances whose type is not a module of the file, such as parts, add nothing.
BundlePortMap BundleLookup::bundle_ports(const IrModule& module) const {
  BundlePortMap map;
  for (const IrPort& port : module.ports) {
    if (port.bundle_type) map.set(module.name, port.name, *port.bundle_type);
  }
  for (const IrInstance& instance : module.instances) {
    const auto it = modules_.find(instance.type_name);
    if (it == modules_.end()) continue;
    for (const IrPort& port : it->second->ports) {
      if (port.bundle_type) map.set(instance.name, port.name, *port.bundle_type);
    }
  }
  return map;
}

std::string_view signal_direction_name(SignalDirection direction) {
  switch (direction) {
    case SignalDirection::Input:
      return "Input";
    case SignalDirection::Output:
      return "Output";
    case SignalDirection::Bidirectional:
      return "Bidirectional";
    case SignalDirection::Passive:
      return "Passive";
    case SignalDirection::Power:
      return "Power";
    case SignalDirection::Ground:
      return "Ground";
  }
  // Reached only for a value outside the enumerators.
  return "Passive";
}

SignalDirection signal_direction_of(PinType pin_type) {
  switch (pin_type) {
    case PinType::Input:
      return SignalDirection::Input;
    case PinType::Output:
    // An open-collector pin counts as a driver, the same as an output.
    case PinType::OpenCollector:
      return SignalDirection::Output;
    case PinType::Power:
      return SignalDirection::Power;
    case PinType::Ground:
      return SignalDirection::Ground;
    case PinType::Bidirectional:
      return SignalDirection::Bidirectional;
    case PinType::Passive:
    // A no-connect pin carries no direction and reads as passive.
    case PinType::NoConnect:
      return SignalDirection::Passive;
  }
  return SignalDirection::Passive;
}

LoweredBundles lower_bundles(const std::vector<BundleDef>& bundles) {
  LoweredBundles lowered;
  lowered.bundles.reserve(bundles.size());
  for (const BundleDef& def : bundles) {
    IrBundle bundle;
    bundle.name = def.name;
    // Parameter findings accumulate in bundle order; the bundle is lowered even when its
    // parameters give findings.
    bundle.params = lower_params(def.params, lowered.diagnostics);
    bundle.signals.reserve(def.signals.size());
    for (const BundleSignal& signal : def.signals) {
      const auto parsed = parse_pin_type(signal.electrical_type, signal.span);
      const auto* type = std::get_if<PinType>(&parsed);
      // Anything that does not parse as a PinType falls back to Passive, and the parse's other
      // result is not kept.
      const PinType pin_type = type != nullptr ? *type : PinType::Passive;
      bundle.signals.push_back(IrBundleSignal{signal.name, signal_direction_of(pin_type), pin_type});
    }
    lowered.bundles.push_back(std::move(bundle));
  }
  return lowered;
}

void check_bundle_links(IrModule& module, const std::vector<IrBundle>& bundles,
                        const std::vector<IrModule>& modules, std::vector<SourceDiagnostic>& findings) {
  // Builds a fresh lookup for each call; the overload taking a BundleLookup avoids this when
  // checking many modules.
  check_bundle_links(module, BundleLookup(bundles, modules), findings);
}

std::optional<std::vector<IrConnection>> rewritten_bundle_links(const IrModule& module, const BundleLookup& lookup,
                                                                std::vector<SourceDiagnostic>& findings) {
  // Most modules have no bundle link; their connections stay as they are.
  if (!needs_rewrite(module)) return std::nullopt;
  LinkChecker checker(module, lookup, findings);
  std::vector<IrConnection> rewritten;
  rewritten.reserve(module.connections.size());
  for (const IrConnection& connection : module.connections) {
    // A "==" link never goes through resolve_signals; it is replaced entirely by its expansion.
    if (connection.is_equality) {
      checker.expand_link(connection, rewritten);
      continue;
    }
    // Copied so the module is left as it is; only connections that resolve cleanly are kept.
    IrConnection resolved = connection;
    if (checker.resolve_signals(resolved)) rewritten.push_back(std::move(resolved));
  }
  return rewritten;
}

void check_bundle_links(IrModule& module, const BundleLookup& lookup, std::vector<SourceDiagnostic>& findings) {
  // When nothing needs a rewrite, connections are not touched at all.
  if (auto rewritten = rewritten_bundle_links(module, lookup, findings)) module.connections = std::move(*rewritten);
}

std::optional<BundleEndpointKey> bundle_endpoint_key(const NodeList& side, std::string_view module_name) {
  // Zero or several nodes on a side cannot form a bundle endpoint.
  if (side.size() != 1) return std::nullopt;
  if (const auto* pin = std::get_if<NetNode::InstancePin>(&side.front().value)) {
    return BundleEndpointKey{pin->instance_name.str(), pin->pin_name.str(), false};
  }
  if (const auto* port = std::get_if<NetNode::Port>(&side.front().value)) {
    // A bare port is the module's own, so its owner is the module name and the endpoint is flagged
    // as a module port.
    return BundleEndpointKey{std::string(module_name), port->name.str(), true};
  }
  return std::nullopt;
}

std::optional<std::string_view> bundle_type_of(const BundlePortMap& ports, std::string_view owner,
                                               std::string_view port) {
  return ports.find(owner, port);
}

std::string bundle_signal_name(std::string_view port, std::string_view signal) {
  std::string name;
  name.reserve(port.size() + 1 + signal.size());
  name += port;
  name += '_';
  name += signal;
  return name;
}

NetNode expand_bundle_endpoint(std::string_view owner, std::string_view port, std::string_view signal,
                               bool is_module_port) {
  SharedText name(bundle_signal_name(port, signal));
  if (is_module_port) return NetNode{NetNode::Port{std::move(name)}};
  return NetNode{NetNode::InstancePin{SharedText(owner), std::move(name)}};
}

SourceDiagnostic bundle_diagnostic(std::string message, std::string code, Span span) {
  // Always severity_error with FindingKind::Other, whatever the code.
  return SourceDiagnostic{std::move(message), std::move(code), span, severity_error, FindingKind::Other};
}

}  // namespace vorn
