// Connection statements of a module's `connections` and `bundles` blocks.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "syntax/diagnostic.hpp"

namespace vorn {

// instance.pin
struct InstancePinRef {
  std::string instance;
  std::string pin;
  Span span;
  bool operator==(const InstancePinRef&) const = default;
};

// instance.pin[index]
struct ArrayPinRef {
  std::string instance;
  std::string pin;
  std::uint32_t index = 0;
  Span span;
  bool operator==(const ArrayPinRef&) const = default;
};

// [a, b, c].pin
struct BulkEndpoint {
  std::vector<std::string> instances;
  std::string pin;
  Span span;
  bool operator==(const BulkEndpoint&) const = default;
};

// instance.pin[start:end], the indices as written (start may exceed end).
struct BusEndpoint {
  std::string instance;
  std::string pin;
  std::uint32_t start = 0;
  std::uint32_t end = 0;
  Span span;
  bool operator==(const BusEndpoint&) const = default;
};

// A single name: a net or a port of the module.
struct BareName {
  std::string name;
  Span span;
  bool operator==(const BareName&) const = default;
};

using ConnectionEndpoint = std::variant<InstancePinRef, ArrayPinRef, BulkEndpoint, BusEndpoint, BareName>;

struct ViaPoint {
  std::int32_t x = 0;
  std::int32_t y = 0;
  bool operator==(const ViaPoint&) const = default;
};

// One statement: endpoints chained by "->", or by "==" for bundle links.
struct Connection {
  std::vector<ConnectionEndpoint> endpoints;
  std::vector<ViaPoint> via;
  std::optional<std::string> note;
  Span span;
  bool is_equality = false;
  bool operator==(const Connection&) const = default;
};

}  // namespace vorn
