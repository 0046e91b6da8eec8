// Notes, figures, plots and calc entries of a module. For now each record keeps only its id and
// span; the fields that describe the element come with the builders of these blocks.
#pragma once

#include <string>

#include "syntax/ast_module_items.hpp"
#include "syntax/diagnostic.hpp"

namespace vorn {

struct NoteDef {
  std::string id;
  Span span;
  bool operator==(const NoteDef&) const = default;
};

struct FigureDef {
  std::string id;
  Span span;
  bool operator==(const FigureDef&) const = default;
};

struct PlotDef {
  std::string id;
  Span span;
  bool operator==(const PlotDef&) const = default;
};

struct CalcVarDef {
  std::string id;
  Span span;
  bool operator==(const CalcVarDef&) const = default;
};

struct CalcFormulaDef {
  std::string id;
  Span span;
  bool operator==(const CalcFormulaDef&) const = default;
};

}  // namespace vorn
