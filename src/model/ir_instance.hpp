// Lowered part and module instances.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "model/ir_placement.hpp"
#include "model/stylesheet.hpp"
#include "model/typed_value.hpp"
#include "syntax/diagnostic.hpp"
#include "text/heap_container.hpp"
#include "text/heap_value.hpp"

namespace vorn {

// The no-connect setting of an instance.
struct NcSpec {
  // Every pin is no-connect.
  struct All {
    bool operator==(const All&) const = default;
  };
  struct Absent {
    bool operator==(const Absent&) const = default;
  };
  struct Pins {
    HeapVector<std::string> pins;
    bool operator==(const Pins&) const = default;
  };

  std::variant<All, Absent, Pins> value = Absent{};

  bool operator==(const NcSpec&) const = default;
};

// The settings of one unit of a multi-unit instance.
struct IrUnitOverride {
  std::optional<IrPlacement> placement;
  Rotation rotation = Rotation::Absent;
  MirrorMode mirror = MirrorMode::Absent;
  LockLevel lock = LockLevel::Absent;

  bool operator==(const IrUnitOverride&) const = default;
};

// Held by the thousand in a stored document: the members that are rarely set sit on the heap, and
// the small members share one word.
struct IrInstance {
  std::string name;
  std::string type_name;           // the part or module instantiated, as written
  std::vector<NamedValue> params;  // evaluated assignments, source order
  std::optional<Span> span;
  HeapOptional<IrPlacement> placement;
  Rotation rotation = Rotation::Absent;
  MirrorMode mirror = MirrorMode::Absent;
  LockLevel lock = LockLevel::Absent;
  std::optional<bool> show_pin_labels;
  std::optional<bool> expand;
  HeapVector<std::string> drc_ignore;  // upper-cased rule codes of a "// drc-ignore:" comment
  HeapVector<StyleDeclaration> style;
  NcSpec nc;
  HeapMap<std::string, std::string> pin_overrides;      // pin name to alias
  HeapMap<std::string, IrUnitOverride> unit_overrides;  // by unit name

  bool operator==(const IrInstance&) const = default;
};

}  // namespace vorn
