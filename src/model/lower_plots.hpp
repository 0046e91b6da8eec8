// The plots step of module lowering: ids, anchors, axes, trace expressions, and the traces a plot's
// CSV source and samples become.
#pragma once

#include <optional>
#include <vector>

#include "model/anchor_names.hpp"
#include "model/ir_plot.hpp"
#include "syntax/ast.hpp"
#include "syntax/diagnostic.hpp"

namespace vorn {

// Ranges and scales become numbers when every end reads as one, else stay texts; an absent axis has
// every field absent or false.
IrPlotAxis lower_plot_axis(const std::optional<PlotAxis>& axis);

// Plots in source order. A duplicate id ("E_PLOT_001"), a pin anchor on a name outside `anchors`
// ("E_PLOT_003") or traces or samples without an x range or
// a source ("E_PLOT_RANGE") drop the plot; an invalid trace expression ("E_PLOT_004") drops only
// that trace.
std::vector<IrPlot> lower_plots(const std::vector<PlotDef>& plots, const AnchorNames& anchors,
                                std::vector<SourceDiagnostic>& diagnostics);

}  // namespace vorn
