// Builders of a module's plots and calc entries. Expressions stay texts; nothing is reported and
// nothing is dropped.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "grammar/grammar.hpp"
#include "syntax/ast.hpp"
#include "syntax/span.hpp"

namespace vorn {

// One PlotDef per `plot_def` child of a `plots_block`, in order.
std::vector<PlotDef> build_plots(ParseNode block, const LineIndex& lines);

// A `plot_x_axis_prop`, `plot_y_axis_prop` or `plot_y2_axis_prop` node.
PlotAxis build_plot_axis(ParseNode node);

// The variables and the formulas of one `calcs_block`, each in source order.
struct CalcEntries {
  std::vector<CalcVarDef> vars;
  std::vector<CalcFormulaDef> formulas;
};
CalcEntries build_calcs(ParseNode block, const LineIndex& lines);

}  // namespace vorn
