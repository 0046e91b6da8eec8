// Notes, figures, plots and calc entries of a module.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "syntax/ast_module_items.hpp"
#include "syntax/diagnostic.hpp"

namespace vorn {

// ---- Notes ----

struct NoteDef {
  std::string id;    // empty when absent
  std::string body;  // lines joined with "\n"
  std::optional<Placement> placement;
  std::optional<std::string> lock;
  std::vector<InlineStyleDecl> style;
  Span span;
  std::optional<std::uint16_t> rot;
  std::optional<bool> visible;
  bool operator==(const NoteDef&) const = default;
};

// ---- Figures ----

// A point of a figure or plot: absolute, or offset from an instance's pin. The default is
// Absolute (0, 0), used wherever a coordinate is missing.
struct FigureCoord {
  struct Absolute {
    double x = 0.0;
    double y = 0.0;
    bool operator==(const Absolute&) const = default;
  };
  struct PinAnchor {
    std::string instance;
    std::string pin;
    double dx = 0.0;
    double dy = 0.0;
    bool operator==(const PinAnchor&) const = default;
  };
  std::variant<Absolute, PinAnchor> value;

  // Constructors instead of member initialisers: the alternatives' own initialisers are not yet
  // usable inside this class's definition.
  FigureCoord() : value(Absolute{}) {}
  template <typename Alternative>
    requires(std::is_constructible_v<decltype(value), Alternative &&> &&
             !std::is_same_v<std::remove_cvref_t<Alternative>, FigureCoord>)
  FigureCoord(Alternative alternative) : value(std::move(alternative)) {}
  bool operator==(const FigureCoord&) const = default;
};

using NumberPair = std::pair<double, double>;

// How a pattern replicates its source figure. The default is a 1 by 1 grid with steps 1.0.
struct PatternOp {
  struct Rotate {
    FigureCoord center;  // always Absolute
    std::uint32_t count = 1;
    double step_deg = 0.0;
    bool operator==(const Rotate&) const = default;
  };
  struct Grid {
    std::uint32_t count_x = 1;
    std::uint32_t count_y = 1;
    double dx = 1.0;
    double dy = 1.0;
    bool operator==(const Grid&) const = default;
  };
  std::variant<Rotate, Grid> value;

  PatternOp() : value(Grid{}) {}
  template <typename Alternative>
    requires(std::is_constructible_v<decltype(value), Alternative &&> &&
             !std::is_same_v<std::remove_cvref_t<Alternative>, PatternOp>)
  PatternOp(Alternative alternative) : value(std::move(alternative)) {}
  bool operator==(const PatternOp&) const = default;
};

struct MirrorAxis {
  struct X {
    bool operator==(const X&) const = default;
  };
  struct Y {
    bool operator==(const Y&) const = default;
  };
  struct Line {
    NumberPair from{0.0, 0.0};
    NumberPair to{1.0, 0.0};
    bool operator==(const Line&) const = default;
  };
  std::variant<X, Y, Line> value;

  MirrorAxis() : value(X{}) {}
  template <typename Alternative>
    requires(std::is_constructible_v<decltype(value), Alternative &&> &&
             !std::is_same_v<std::remove_cvref_t<Alternative>, MirrorAxis>)
  MirrorAxis(Alternative alternative) : value(std::move(alternative)) {}
  bool operator==(const MirrorAxis&) const = default;
};

// The primitive of a figure, one alternative per figure kind in kind order. The default, taken by
// a figure without primitive, is a Line from (0, 0) to (0, 0).
struct FigureShape {
  struct Line {
    FigureCoord from;
    FigureCoord to;
    bool operator==(const Line&) const = default;
  };
  struct Rect {
    FigureCoord place;
    NumberPair size{0.0, 0.0};  // width, height
    bool operator==(const Rect&) const = default;
  };
  struct Circle {
    FigureCoord center;
    double radius = 0.0;
    bool operator==(const Circle&) const = default;
  };
  struct Ellipse {
    FigureCoord place;
    NumberPair radii{0.0, 0.0};
    bool operator==(const Ellipse&) const = default;
  };
  struct Arc {
    FigureCoord center;
    double radius = 0.0;
    std::int32_t from_deg = 0;
    std::int32_t sweep_deg = 0;
    bool operator==(const Arc&) const = default;
  };
  struct Arrow {
    FigureCoord from;
    FigureCoord to;
    bool operator==(const Arrow&) const = default;
  };
  struct Text {
    std::string text;
    FigureCoord place;
    bool operator==(const Text&) const = default;
  };
  struct Triangle {
    FigureCoord place;
    NumberPair size{0.0, 0.0};
    bool operator==(const Triangle&) const = default;
  };
  struct Polygon {
    FigureCoord place;
    std::vector<NumberPair> points;
    bool operator==(const Polygon&) const = default;
  };
  struct Polyline {
    FigureCoord from;
    std::vector<NumberPair> points;
    bool operator==(const Polyline&) const = default;
  };
  struct Parametric {
    std::string x_expr;
    std::string y_expr;
    double t_start = 0.0;
    double t_end = 1.0;
    double t_step = 0.1;
    std::string connect = "line";
    bool operator==(const Parametric&) const = default;
  };
  struct Pattern {
    std::string source;  // id of the replicated figure
    PatternOp op;
    bool operator==(const Pattern&) const = default;
  };
  struct Mirror {
    std::string source;
    MirrorAxis axis;
    bool operator==(const Mirror&) const = default;
  };
  std::variant<Line, Rect, Circle, Ellipse, Arc, Arrow, Text, Triangle, Polygon, Polyline,
               Parametric, Pattern, Mirror>
      value;

  FigureShape() : value(Line{}) {}
  template <typename Alternative>
    requires(std::is_constructible_v<decltype(value), Alternative &&> &&
             !std::is_same_v<std::remove_cvref_t<Alternative>, FigureShape>)
  FigureShape(Alternative alternative) : value(std::move(alternative)) {}
  bool operator==(const FigureShape&) const = default;
};

struct FigureDef {
  std::string id;  // empty when absent
  FigureShape shape;
  std::optional<NumberPair> place;
  std::optional<std::int32_t> z;
  std::optional<std::int32_t> rot;  // signed, unlike the rotation of instances and notes
  std::optional<std::string> lock;
  std::optional<bool> visible;
  std::optional<bool> interactive;
  std::vector<InlineStyleDecl> style;
  Span span;
  bool operator==(const FigureDef&) const = default;
};

// ---- Plots ----

struct PlotAxis {
  std::optional<std::pair<std::string, std::string>> range;  // low and high ends, trimmed
  std::optional<std::string> label;
  std::optional<std::string> col;    // a column number or name as written
  std::optional<std::string> scale;  // trimmed
  bool grid = false;
  bool log = false;
  std::optional<std::uint8_t> sub;  // 1 to 255
  bool operator==(const PlotAxis&) const = default;
};

struct TraceDef {
  std::string id;
  std::string expr;  // trimmed
  std::optional<std::string> label;
  bool y2 = false;  // plotted against the second y axis
  std::vector<InlineStyleDecl> style;
  Span span;
  bool operator==(const TraceDef&) const = default;
};

struct PlotDef {
  std::string id;  // empty when absent
  std::optional<FigureCoord> place;
  std::optional<NumberPair> size;  // width, height
  std::optional<PlotAxis> x_axis;
  std::optional<PlotAxis> y_axis;
  std::optional<PlotAxis> y2_axis;
  std::vector<TraceDef> traces;
  std::optional<std::string> source;
  std::optional<std::vector<NumberPair>> samples;
  std::optional<std::uint64_t> max_points;
  std::vector<InlineStyleDecl> style;
  std::optional<std::string> lock;
  Span span;
  bool operator==(const PlotDef&) const = default;
};

// ---- Calcs ----

struct CalcVarDef {
  std::string id;  // empty when absent
  Expr default_;   // Float, Integer or SiValue; `default` is a keyword
  std::optional<std::string> value_type;
  std::optional<std::string> label_pos;
  std::optional<Placement> placement;
  std::optional<std::string> lock;
  std::vector<InlineStyleDecl> style;
  std::optional<bool> visible;
  Span span;
  bool operator==(const CalcVarDef&) const = default;
};

struct CalcFormulaDef {
  std::string id;
  std::string formula;
  std::optional<std::string> display;
  std::optional<Placement> placement;
  std::optional<std::string> lock;
  std::vector<InlineStyleDecl> style;
  std::optional<bool> visible;
  Span span;
  bool operator==(const CalcFormulaDef&) const = default;
};

}  // namespace vorn
