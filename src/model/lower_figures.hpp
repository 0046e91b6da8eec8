// The figures step of module lowering: checks and lowers every figure entry, then expands patterns
// and mirrors into generated copies of their source figures.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "model/anchor_names.hpp"
#include "model/figure.hpp"
#include "model/lowering_budget.hpp"
#include "syntax/ast.hpp"
#include "syntax/diagnostic.hpp"

namespace vorn {

// At most this many generated figures per file, holding at most this many points in all (a
// polygon or polyline counts its listed points, a text its characters, any other figure 1): a
// pattern or mirror that would pass either makes none.
inline constexpr std::uint64_t kMaxGeneratedFigures = 100000;
inline constexpr std::uint64_t kMaxGeneratedPoints = 2000000;

// Parametric curves with more samples than this are refused.
inline constexpr std::uint64_t kMaxParametricSamples = 100000;

// A written point of a figure or plot: absolute, or an offset from an instance's pin.
FigurePoint lower_figure_point(const FigureCoord& coord);

// The accepted figures of `module` in source order, then their generated copies; findings are
// appended to `diagnostics` as found. `anchors` are the names a pin-anchored point may refer to.
std::vector<IrFigure> lower_figures(const ModuleDef& module, const AnchorNames& anchors,
                                    LoweringBudget& budget, std::vector<SourceDiagnostic>& diagnostics);

// Appends to `figures` the copies its patterns and mirrors generate, in order; the copies are never
// sources themselves. A pattern or mirror whose copies would take the file's totals in `budget`
// past kMaxGeneratedFigures or kMaxGeneratedPoints makes none and gets "E_FIG_010".
void expand_figures(std::vector<IrFigure>& figures, LoweringBudget& budget,
                    std::vector<SourceDiagnostic>& diagnostics);

// `kind` mirrored across `axis`: points, arc angles, polygon and polyline lists, and the
// expressions of a parametric curve (which keeps its texts and records the axis).
FigureKind mirror_figure_kind(const FigureKind& kind, const IrMirrorAxis& axis);

// The x and y expressions of `curve` as text: as written, or, for a mirror's copy, rewritten across
// its axis: "-(x)" across the x axis, "-(y)" across the y axis, and across a line each as
// "c+a*(x)+b*(y)" (its coefficients written by expression_number), unchanged across a point.
std::pair<std::string, std::string> parametric_expressions(const FigureKind::Parametric& curve);

// The shortest decimal text that reads back as `value`, without exponent and without a point for
// integral values ("-0" for negative zero), as written into rewritten expressions.
std::string expression_number(double value);

}  // namespace vorn
