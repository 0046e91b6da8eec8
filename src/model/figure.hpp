// Lowered figures: the drawing primitives a module places beside its circuit. Their texts are
// SharedText: the copies a pattern or mirror generates share their source's texts, so a copy costs
// the same bytes however long those texts are.
#pragma once

#include <cstdint>
#include <optional>
#include <iterator>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "model/ir_placement.hpp"
#include "syntax/diagnostic.hpp"
#include "text/shared_text.hpp"

namespace vorn {

// A point of a figure: absolute, or an offset from a pin of an instance whose position is not known
// here.
struct FigurePoint {
  struct Absolute {
    double x = 0;
    double y = 0;
    bool operator==(const Absolute&) const = default;
  };
  struct PinAnchor {
    SharedText instance;
    SharedText pin;
    double dx = 0;
    double dy = 0;
    bool operator==(const PinAnchor&) const = default;
  };

  std::variant<Absolute, PinAnchor> value;

  // Constructors instead of member initialisers: the alternatives' own initialisers are not yet
  // usable inside this class's definition.
  FigurePoint() : value(Absolute{}) {}
  template <typename Alternative>
    requires(std::is_constructible_v<decltype(value), Alternative &&> &&
             !std::is_same_v<std::remove_cvref_t<Alternative>, FigurePoint>)
  FigurePoint(Alternative alternative) : value(std::move(alternative)) {}

  bool operator==(const FigurePoint&) const = default;
};

enum class ParametricConnect : std::uint8_t { Line = 0, None = 1 };

struct IrPatternOp {
  struct Rotate {
    FigurePoint center;  // always absolute
    std::uint32_t count = 0;
    double step_deg = 0;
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

  // Constructors instead of member initialisers: the alternatives' own initialisers are not yet
  // usable inside this class's definition.
  IrPatternOp() : value(Grid{}) {}
  template <typename Alternative>
    requires(std::is_constructible_v<decltype(value), Alternative &&> &&
             !std::is_same_v<std::remove_cvref_t<Alternative>, IrPatternOp>)
  IrPatternOp(Alternative alternative) : value(std::move(alternative)) {}

  bool operator==(const IrPatternOp&) const = default;
};

struct IrMirrorAxis {
  struct X {
    bool operator==(const X&) const = default;
  };
  struct Y {
    bool operator==(const Y&) const = default;
  };
  struct Line {
    std::pair<double, double> p1;
    std::pair<double, double> p2;
    bool operator==(const Line&) const = default;
  };

  std::variant<X, Y, Line> value;

  // Constructors instead of member initialisers: the alternatives' own initialisers are not yet
  // usable inside this class's definition.
  IrMirrorAxis() : value(X{}) {}
  template <typename Alternative>
    requires(std::is_constructible_v<decltype(value), Alternative &&> &&
             !std::is_same_v<std::remove_cvref_t<Alternative>, IrMirrorAxis>)
  IrMirrorAxis(Alternative alternative) : value(std::move(alternative)) {}

  bool operator==(const IrMirrorAxis&) const = default;
};

// The primitive of a figure with its geometry; the variant index is the kind's tag.
struct FigureKind {
  struct Line {
    FigurePoint from;
    FigurePoint to;
    bool operator==(const Line&) const = default;
  };
  struct Rect {
    FigurePoint place;
    std::pair<double, double> size;  // width, height
    bool operator==(const Rect&) const = default;
  };
  struct Circle {
    FigurePoint center;
    double radius = 0;
    bool operator==(const Circle&) const = default;
  };
  struct Ellipse {
    FigurePoint place;
    std::pair<double, double> radii;  // x, y
    bool operator==(const Ellipse&) const = default;
  };
  struct Arc {
    FigurePoint center;
    double radius = 0;
    std::int32_t from_deg = 0;
    std::int32_t sweep_deg = 0;
    bool operator==(const Arc&) const = default;
  };
  struct Arrow {
    FigurePoint from;
    FigurePoint to;
    bool operator==(const Arrow&) const = default;
  };
  struct Text {
    FigurePoint place;
    SharedText text;
    bool operator==(const Text&) const = default;
  };
  struct Triangle {
    FigurePoint place;
    std::pair<double, double> size;  // width, height
    bool operator==(const Triangle&) const = default;
  };
  struct Polygon {
    FigurePoint place;
    std::vector<std::pair<double, double>> points;
    bool operator==(const Polygon&) const = default;
  };
  struct Polyline {
    FigurePoint from;
    std::vector<std::pair<double, double>> points;
    bool operator==(const Polyline&) const = default;
  };
  // The expressions are kept as written; nothing evaluates them. A mirror's copy keeps its source's
  // texts and the axis: its own expressions are those rewritten across it, made as text only when
  // asked for (parametric_expressions in lower_figures.hpp).
  struct Parametric {
    SharedText x_expr;
    SharedText y_expr;
    double t_start = 0;
    double t_end = 0;
    double t_step = 0;
    ParametricConnect connect = ParametricConnect::Line;
    std::optional<IrMirrorAxis> mirrored_across;
    bool operator==(const Parametric&) const = default;
  };
  struct Pattern {
    SharedText source;  // id of the figure repeated
    IrPatternOp op;
    bool operator==(const Pattern&) const = default;
  };
  struct Mirror {
    SharedText source;  // id of the figure mirrored
    IrMirrorAxis axis;
    bool operator==(const Mirror&) const = default;
  };

  std::variant<Line, Rect, Circle, Ellipse, Arc, Arrow, Text, Triangle, Polygon, Polyline, Parametric,
               Pattern, Mirror>
      value;

  // Constructors instead of member initialisers: the alternatives' own initialisers are not yet
  // usable inside this class's definition.
  FigureKind() : value(Line{}) {}
  template <typename Alternative>
    requires(std::is_constructible_v<decltype(value), Alternative &&> &&
             !std::is_same_v<std::remove_cvref_t<Alternative>, FigureKind>)
  FigureKind(Alternative alternative) : value(std::move(alternative)) {}

  bool operator==(const FigureKind&) const = default;
};

// The tag of a kind (0 to 12) and its keyword in the source text.
inline std::uint8_t figure_kind_tag(const FigureKind& kind) { return static_cast<std::uint8_t>(kind.value.index()); }

inline std::string_view figure_kind_keyword(const FigureKind& kind) {
  static constexpr std::string_view keywords[] = {"line",    "figure_rect", "circle",   "ellipse",  "arc",
                                                  "arrow",   "figure_text", "triangle", "polygon",  "polyline",
                                                  "parametric", "pattern",  "mirror"};
  static_assert(std::size(keywords) == std::variant_size_v<decltype(FigureKind::value)>);
  return keywords[kind.value.index()];
}

struct FigureStyle {
  std::optional<SharedText> stroke_color;
  std::optional<double> stroke_width;
  std::optional<SharedText> fill;
  std::optional<SharedText> stroke_dash;
  std::optional<SharedText> stroke_cap;
  std::optional<SharedText> stroke_join;
  std::optional<double> font_size;
  std::optional<SharedText> font_weight;
  std::optional<SharedText> font_style;
  std::optional<double> border_radius;

  bool operator==(const FigureStyle&) const = default;
};

struct IrFigure {
  SharedText id;  // a generated copy's: the id of the pattern or mirror that made it
  std::uint32_t copy_number = 0;  // k of a pattern's k-th copy (a mirror's is 1); 0 when written
  FigureKind kind;
  std::int32_t z = 0;
  bool visible = true;
  LockLevel lock = LockLevel::Absent;
  std::optional<std::int32_t> rot;
  bool interactive = true;
  std::optional<std::pair<double, double>> place;
  std::optional<FigureStyle> style;
  Span span;

  bool operator==(const IrFigure&) const = default;
};

// The id as text; a copy's reads "id#k".
inline std::string figure_id(const IrFigure& figure) {
  if (figure.copy_number == 0) return figure.id.str();
  return figure.id.str() + "#" + std::to_string(figure.copy_number);
}

}  // namespace vorn
