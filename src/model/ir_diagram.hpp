// Block-diagram primitives and flow-chart nodes and transitions.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/ir_placement.hpp"
#include "model/ir_port.hpp"
#include "syntax/diagnostic.hpp"

namespace vorn {

// The shapes a block may take, in the order "expected one of" lists them.
inline constexpr std::array<std::string_view, 19> block_shapes = {
    "rect",
    "rounded_rect",
    "circle",
    "hexagon",
    "cloud",
    "parallelogram",
    "actor",
    "database",
    "cylinder",
    "queue",
    "antenna",
    "display_monitor",
    "sensor",
    "server",
    "storage_disk",
    "oscillator_block",
    "signal_generator",
    "clock_source",
    "noise_source",
};

// The flow-chart vocabulary, in the order "expected one of" lists it.
inline constexpr std::array<std::string_view, 10> flow_shapes = {
    "start",      "end",       "process",  "decision", "io",
    "subprocess", "connector", "document", "delay",    "manual",
};

struct IrBlock {
  std::string name;
  std::string shape;  // the last "shape" argument; empty without one
  std::optional<std::string> label;
  std::vector<IrPort> ports;
  std::optional<Span> span;
  std::optional<IrPlacement> placement;  // rotation and mirror always absent
  LockLevel lock = LockLevel::Absent;

  bool operator==(const IrBlock&) const = default;
};

struct IrFlowNode {
  std::string name;
  std::string shape;  // the last "shape" argument; empty without one
  std::optional<std::string> label;
  std::optional<Span> span;
  std::optional<IrPlacement> placement;  // rotation and mirror always absent
  LockLevel lock = LockLevel::Absent;

  bool operator==(const IrFlowNode&) const = default;
};

// One transition between two flow nodes, named as written.
struct IrFlowEdge {
  std::string from;
  std::string to;
  std::optional<std::string> label;
  std::optional<Span> span;  // the arrow's

  bool operator==(const IrFlowEdge&) const = default;
};

}  // namespace vorn
