// Lowered calculation variables and formulas of a module. Formulas stay texts; nothing evaluates
// them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "model/ir_placement.hpp"
#include "model/typed_value.hpp"
#include "syntax/diagnostic.hpp"

namespace vorn {

enum class LabelPos : std::uint8_t { Above = 0, Below = 1, Left = 2, Right = 3, None = 4 };

struct CalcStyle {
  std::optional<double> font_size;
  std::optional<std::string> font_weight;
  std::optional<std::string> fill;
  std::optional<std::string> background;
  std::optional<std::string> text_align;
  LabelPos label_pos = LabelPos::None;

  bool operator==(const CalcStyle&) const = default;
};

// `value_type` holding no declared type.
inline constexpr std::uint8_t calc_value_type_none = 12;

struct IrCalcVar {
  std::string id;
  TypedValue default_;  // `default` is a keyword
  LabelPos label_pos = LabelPos::None;
  std::uint8_t value_type = calc_value_type_none;  // a ParamType, or calc_value_type_none
  std::optional<IrPlacement> placement;
  bool visible = true;
  LockLevel lock = LockLevel::Absent;
  std::optional<CalcStyle> style;
  Span span;

  bool operator==(const IrCalcVar&) const = default;
};

struct IrCalcFormula {
  std::string id;
  std::string formula;  // as written
  std::optional<std::string> display;
  std::optional<IrPlacement> placement;
  bool visible = true;
  LockLevel lock = LockLevel::Absent;
  std::optional<CalcStyle> style;
  Span span;

  bool operator==(const IrCalcFormula&) const = default;
};

}  // namespace vorn
