// Bundle links of a module: "==" between two bundle-typed ports and endpoints naming one signal of
// a bundle port, checked and rewritten into plain per-signal connections for the rule check.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/ir_module.hpp"
#include "model/net_node.hpp"
#include "model/part.hpp"
#include "model/typed_value.hpp"
#include "syntax/ast.hpp"
#include "syntax/diagnostic.hpp"

namespace vorn {

enum class SignalDirection : std::uint8_t {
  Input = 0,
  Output = 1,
  Bidirectional = 2,
  Passive = 3,
  Power = 4,
  Ground = 5,
};

struct IrBundleSignal {
  std::string name;
  SignalDirection direction = SignalDirection::Passive;
  PinType pin_type = PinType::Passive;

  bool operator==(const IrBundleSignal&) const = default;
};

// One lowered bundle definition; its metadata and style play no part in the link checks.
struct IrBundle {
  std::string name;
  std::vector<IrParam> params;
  std::vector<IrBundleSignal> signals;

  bool operator==(const IrBundle&) const = default;
};

struct LoweredBundles {
  std::vector<IrBundle> bundles;
  std::vector<SourceDiagnostic> diagnostics;  // of the bundle parameters, in bundle order
};

// One side of an "==" link: an instance's port, or (`is_module_port`) a port of the module itself.
struct BundleEndpointKey {
  std::string owner;
  std::string port;
  bool is_module_port = false;

  bool operator==(const BundleEndpointKey&) const = default;
};

// (owner, port) to the name of the bundle typing that port.
class BundlePortMap {
 public:
  void set(std::string_view owner, std::string_view port, std::string_view bundle_type);
  std::optional<std::string_view> find(std::string_view owner, std::string_view port) const;

 private:
  // Keyed by the owner's length, the owner and the port, which no two pairs share.
  std::unordered_map<std::string, std::string_view> types_;
};

// The file-wide tables of the link checks, built once for all modules of a file. Later definitions
// of a name win. Points into the lists it was built from, which must outlive it and keep their
// modules' names and ports unchanged.
class BundleLookup {
 public:
  BundleLookup(const std::vector<IrBundle>& bundles, const std::vector<IrModule>& modules);

  const IrBundle* bundle(std::string_view name) const;
  // The bundle-typed ports of `module` and of its instances of modules of the file.
  BundlePortMap bundle_ports(const IrModule& module) const;

 private:
  std::unordered_map<std::string_view, const IrBundle*> bundles_;
  std::unordered_map<std::string_view, const IrModule*> modules_;
};

std::string_view signal_direction_name(SignalDirection direction);

// The direction a signal of the given electrical type has inside a bundle.
SignalDirection signal_direction_of(PinType pin_type);

// Lowers every bundle of the file in order. The grammar admits only the eight electrical type
// keywords for signals; any other keyword, possible only in a tree built by hand, reads as passive.
LoweredBundles lower_bundles(const std::vector<BundleDef>& bundles);

// Checks the bundle links of `module` and replaces its `connections` with the rewritten list;
// findings go to `findings`. Only `connections` changes, so `module` may be an element of `modules`.
void check_bundle_links(IrModule& module, const std::vector<IrBundle>& bundles,
                        const std::vector<IrModule>& modules, std::vector<SourceDiagnostic>& findings);
// The same with tables built once for the whole file.
void check_bundle_links(IrModule& module, const BundleLookup& lookup,
                        std::vector<SourceDiagnostic>& findings);
// Whether the checks read `connection` at all: a "==" link, or one that names a bundle signal. The
// checks find nothing in the other connections and leave them as they are.
bool read_by_bundle_checks(const IrConnection& connection);
// The checks alone, `module` left as it is: the rewritten connections when the module has a bundle
// link or names a bundle signal, nothing when its connections need no rewrite.
std::optional<std::vector<IrConnection>> rewritten_bundle_links(const IrModule& module, const BundleLookup& lookup,
                                                                std::vector<SourceDiagnostic>& findings);

// The owner and port of a side holding exactly one instance pin or module port; nothing otherwise.
std::optional<BundleEndpointKey> bundle_endpoint_key(const NodeList& side,
                                                     std::string_view module_name);

std::optional<std::string_view> bundle_type_of(const BundlePortMap& ports, std::string_view owner,
                                               std::string_view port);

// "bus" and "SDA" give "bus_SDA".
std::string bundle_signal_name(std::string_view port, std::string_view signal);

NetNode expand_bundle_endpoint(std::string_view owner, std::string_view port, std::string_view signal,
                               bool is_module_port);

// An error of kind Other.
SourceDiagnostic bundle_diagnostic(std::string message, std::string code, Span span);

}  // namespace vorn
