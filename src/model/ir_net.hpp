// Declared nets of a module and the net taps that stand for them on the sheet.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/ir_placement.hpp"
#include "model/part.hpp"
#include "model/stylesheet.hpp"
#include "syntax/diagnostic.hpp"

namespace vorn {

struct IrNet {
  std::string name;
  PinType pin_type = PinType::Input;
  std::optional<SymbolRef> symbol;  // the net's "symbol:" template
  bool label_only = false;

  bool operator==(const IrNet&) const = default;
};

struct IrNetTap {
  std::string id;
  std::string net;
  std::optional<Span> span;
  std::optional<IrPlacement> placement;
  Rotation rotation = Rotation::Absent;
  MirrorMode mirror = MirrorMode::Absent;
  LockLevel lock = LockLevel::Absent;
  std::vector<StyleDeclaration> style;
  std::optional<SymbolRef> symbol;
  std::optional<std::pair<double, double>> label_offset;

  bool operator==(const IrNetTap&) const = default;
};

}  // namespace vorn
