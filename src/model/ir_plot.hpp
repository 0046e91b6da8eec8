// Lowered plots of a module: axes, traces and style. Expressions and CSV paths stay texts; nothing
// here evaluates or reads them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "model/figure.hpp"
#include "model/ir_placement.hpp"
#include "syntax/diagnostic.hpp"

namespace vorn {

struct IrPlotAxis {
  std::optional<std::pair<double, double>> range;            // both ends are numbers
  std::optional<std::pair<std::string, std::string>> range_expr;  // otherwise, both ends as written
  std::optional<std::string> label;
  std::optional<std::string> col;  // the CSV column, a name or a number as written
  std::optional<double> scale;
  std::optional<std::string> scale_expr;
  bool grid = false;
  bool log = false;
  std::optional<std::uint8_t> sub;

  bool operator==(const IrPlotAxis&) const = default;
};

struct TraceData {
  // A function of x.
  struct Function {
    std::string expr;
    bool operator==(const Function&) const = default;
  };
  struct Csv {
    std::string path;
    std::string x_col;  // empty when the axis names no column
    std::string y_col;
    bool operator==(const Csv&) const = default;
  };
  struct Samples {
    std::vector<std::pair<double, double>> points;
    bool operator==(const Samples&) const = default;
  };

  std::variant<Function, Csv, Samples> value;

  bool operator==(const TraceData&) const = default;
};

struct TraceStyle {
  std::optional<std::string> stroke_color;
  std::optional<double> stroke_width;
  std::optional<std::string> dash;

  bool operator==(const TraceStyle&) const = default;
};

struct IrTrace {
  std::string id;
  TraceData data;
  std::optional<std::string> label;
  bool y2 = false;  // drawn against the second y axis
  std::optional<TraceStyle> style;
  Span span;

  bool operator==(const IrTrace&) const = default;
};

struct PlotStyle {
  std::optional<std::string> background;
  std::optional<std::string> border_color;
  std::optional<double> border_width;
  std::optional<std::string> grid_color;
  std::optional<double> font_size;
  std::optional<std::string> text_color;

  bool operator==(const PlotStyle&) const = default;
};

struct IrPlot {
  std::string id;
  FigurePoint place{FigurePoint::Absolute{}};
  std::pair<double, double> size{40.0, 20.0};  // width, height
  IrPlotAxis x_axis;
  IrPlotAxis y_axis;
  std::optional<IrPlotAxis> y2_axis;
  std::vector<IrTrace> traces;  // the plot's own, then the CSV trace, then the samples trace
  std::optional<std::uint64_t> max_points;
  std::optional<PlotStyle> style;
  LockLevel lock = LockLevel::Absent;
  Span span;

  bool operator==(const IrPlot&) const = default;
};

}  // namespace vorn
