// Checks of the custom `symbol` definitions of an imported file.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "syntax/ast.hpp"
#include "syntax/diagnostic.hpp"

namespace vorn {

struct CustomPin {
  std::string name;
  double x = 0.0;
  double y = 0.0;
  PinDirection direction = PinDirection::Right;
  std::optional<double> length;
  bool show_label = true;
  bool operator==(const CustomPin&) const = default;
};

struct CustomSymbol {
  std::string name;
  std::vector<CustomPin> pins;
  std::vector<DrawCommand> draw;
  std::optional<LabelAnchor> label_anchor;
  bool operator==(const CustomSymbol&) const = default;
};

struct CustomSymbolCheck {
  std::vector<CustomSymbol> accepted;           // in file order
  std::vector<SourceDiagnostic> diagnostics;    // spans into the checked file
};

// Checks every symbol of one file: E_SYM_002 to E_SYM_008 and W_SYM_001. A symbol with an error is
// not accepted; the second accepted symbol of a name is reported as E_SYM_008 instead.
CustomSymbolCheck check_custom_symbols(const std::vector<SymbolDef>& symbols);

// Whether a name is one of the built-in symbol templates (exact comparison).
bool is_builtin_template_name(std::string_view name);

struct DrawingBounds {
  double min_x;
  double min_y;
  double max_x;
  double max_y;
};

// The box of every point the commands draw; the single point (0, 0) when none widens it.
DrawingBounds drawing_bounds(const std::vector<DrawCommand>& draw);

}  // namespace vorn
