// Lowered parts: pins with their electrical type and side, symbol, footprints, units and metadata.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/typed_value.hpp"

namespace vorn {

// The electrical type of a pin, port or net.
enum class PinType : std::uint8_t {
  Input = 0,
  Output = 1,
  Passive = 2,
  Power = 3,
  Ground = 4,
  Bidirectional = 5,
  OpenCollector = 6,
  NoConnect = 7,
};

// The side of a symbol a pin or port sits on; None when no side (or an unknown word) is given.
enum class PinSide : std::uint8_t {
  Left = 0,
  Right = 1,
  Top = 2,
  Bottom = 3,
  None = 4,
};

struct IrPin {
  std::string name;
  std::optional<std::uint32_t> pad;
  PinSide side = PinSide::None;
  PinType pin_type = PinType::Passive;

  bool operator==(const IrPin&) const = default;
};

// A symbol template with named integer arguments (a connector's pin count, for example).
struct SymbolRef {
  std::string name;
  std::vector<std::pair<std::string, std::uint32_t>> args;

  bool operator==(const SymbolRef&) const = default;
};

struct Footprints {
  std::optional<std::string> default_;  // `default` is a keyword
  std::vector<std::string> alternatives;

  bool operator==(const Footprints&) const = default;
};

// One unit of a multi-unit part.
struct PartUnit {
  std::string name;
  std::vector<std::string> pins;
  std::vector<std::pair<std::string, std::string>> pin_map;  // (from, to)
  SymbolRef symbol;

  bool operator==(const PartUnit&) const = default;
};

struct PartMetadata {
  std::optional<std::string> manufacturer;
  std::optional<std::string> mpn;
  std::optional<std::string> datasheet;
  std::optional<std::string> description;
  std::vector<std::string> alternatives;
  std::vector<std::string> categories;

  bool operator==(const PartMetadata&) const = default;
};

struct IrPart {
  std::string name;
  std::vector<IrParam> params;
  std::vector<IrPin> pins;  // only pins whose electrical type is known
  SymbolRef symbol;
  Footprints footprints;
  std::optional<PartMetadata> metadata;
  std::vector<PartUnit> units;

  bool operator==(const IrPart&) const = default;
};

}  // namespace vorn
