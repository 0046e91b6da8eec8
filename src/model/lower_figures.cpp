/*
 * Turns a module's figure entries into IR figures, then expands the pattern and mirror entries
 * into generated copies. Each entry is checked in order: a duplicate id or the first failing check
 * drops the entry with one diagnostic, and an accepted entry is lowered field by field. Expansion
 * runs in two passes. First every pattern or mirror whose source survived is charged against the
 * shared LoweringBudget. Then the list is reserved once, and the copies are appended after all the
 * written figures, built from their sources by moving, rotating or mirroring points.
 */
#include "model/lower_figures.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "model/geometry.hpp"
#include "model/inline_style.hpp"
#include "model/math.hpp"
#include "model/placement.hpp"
#include "syntax/span.hpp"
#include "text/quote.hpp"
#include "text/utf8.hpp"

namespace vorn {
namespace {

using Pair = std::pair<double, double>;

// A one-to-one mapping of syntax shapes to IR kinds; the anchors and texts are converted, and the
// numbers are copied as they are.
FigureKind lower_kind(const FigureShape& shape) {
  return std::visit(
      [](const auto& s) -> FigureKind {
        using S = std::decay_t<decltype(s)>;
        using K = FigureKind;
        if constexpr (std::is_same_v<S, FigureShape::Line>) {
          return K{K::Line{lower_figure_point(s.from), lower_figure_point(s.to)}};
        } else if constexpr (std::is_same_v<S, FigureShape::Rect>) {
          return K{K::Rect{lower_figure_point(s.place), s.size}};
        } else if constexpr (std::is_same_v<S, FigureShape::Circle>) {
          return K{K::Circle{lower_figure_point(s.center), s.radius}};
        } else if constexpr (std::is_same_v<S, FigureShape::Ellipse>) {
          return K{K::Ellipse{lower_figure_point(s.place), s.radii}};
        } else if constexpr (std::is_same_v<S, FigureShape::Arc>) {
          return K{K::Arc{lower_figure_point(s.center), s.radius, s.from_deg, s.sweep_deg}};
        } else if constexpr (std::is_same_v<S, FigureShape::Arrow>) {
          return K{K::Arrow{lower_figure_point(s.from), lower_figure_point(s.to)}};
        } else if constexpr (std::is_same_v<S, FigureShape::Text>) {
          return K{K::Text{lower_figure_point(s.place), SharedText(s.text)}};
        } else if constexpr (std::is_same_v<S, FigureShape::Triangle>) {
          return K{K::Triangle{lower_figure_point(s.place), s.size}};
        } else if constexpr (std::is_same_v<S, FigureShape::Polygon>) {
          return K{K::Polygon{lower_figure_point(s.place), s.points}};
        } else if constexpr (std::is_same_v<S, FigureShape::Polyline>) {
          return K{K::Polyline{lower_figure_point(s.from), s.points}};
        } else if constexpr (std::is_same_v<S, FigureShape::Parametric>) {
          return K{K::Parametric{SharedText(s.x_expr), SharedText(s.y_expr), s.t_start, s.t_end, s.t_step,
                                 s.connect == "none" ? ParametricConnect::None : ParametricConnect::Line, {}}};
        } else if constexpr (std::is_same_v<S, FigureShape::Pattern>) {
          IrPatternOp op;
          if (const auto* rotate = std::get_if<PatternOp::Rotate>(&s.op.value)) {
            op.value = IrPatternOp::Rotate{lower_figure_point(rotate->center), rotate->count, rotate->step_deg};
          } else {
            // Any pattern operation that is not a rotation is taken to be a grid.
            const auto& grid = std::get<PatternOp::Grid>(s.op.value);
            op.value = IrPatternOp::Grid{grid.count_x, grid.count_y, grid.dx, grid.dy};
          }
          return K{K::Pattern{SharedText(s.source), std::move(op)}};
        } else {
          static_assert(std::is_same_v<S, FigureShape::Mirror>);
          IrMirrorAxis axis;
          // Y and Line are tested explicitly; every other axis value lowers as X.
          if (std::holds_alternative<MirrorAxis::Y>(s.axis.value)) {
            axis.value = IrMirrorAxis::Y{};
          } else if (const auto* line = std::get_if<MirrorAxis::Line>(&s.axis.value)) {
            axis.value = IrMirrorAxis::Line{line->from, line->to};
          } else {
            axis.value = IrMirrorAxis::X{};
          }
          return K{K::Mirror{SharedText(s.source), std::move(axis)}};
        }
      },
      shape.value);
}

// Returns nothing for an entry with no style, so add_copy can let a copy inherit its source's
// style. Unknown names are skipped. For a repeated name the last readable value wins, and a length
// that fails to read keeps any earlier value.
std::optional<FigureStyle> lower_figure_style(const std::vector<InlineStyleDecl>& decls) {
  if (decls.empty()) return std::nullopt;
  FigureStyle style;
  for (const InlineStyleDecl& decl : decls) {
    const std::string_view name = decl.name;
    std::optional<double>* length = name == "stroke_width"    ? &style.stroke_width
                                    : name == "font_size"     ? &style.font_size
                                    : name == "border_radius" ? &style.border_radius
                                                              : nullptr;
    if (length != nullptr) {
      if (std::optional<double> value = read_style_length(decl.value)) *length = value;
      continue;
    }
    std::optional<SharedText>* text = name == "stroke_color"  ? &style.stroke_color
                                       : name == "fill"        ? &style.fill
                                       : name == "stroke_dash" ? &style.stroke_dash
                                       : name == "stroke_cap"  ? &style.stroke_cap
                                       : name == "stroke_join" ? &style.stroke_join
                                       : name == "font_weight" ? &style.font_weight
                                       : name == "font_style"  ? &style.font_style
                                                               : nullptr;
    // Text values have their quotes removed; lengths go through read_style_length instead.
    if (text != nullptr) *text = SharedText(strip_quotes(decl.value));
  }
  return style;
}

// The points of a shape that may name an instance, in the order they are checked.
std::vector<const FigureCoord*> anchored_points(const FigureShape& shape) {
  // A polygon's or polyline's point list holds plain number pairs and is not checked here.
  // Parametric, pattern and mirror shapes have no anchors, so they get an empty list.
  return std::visit(
      [](const auto& s) -> std::vector<const FigureCoord*> {
        using S = std::decay_t<decltype(s)>;
        if constexpr (std::is_same_v<S, FigureShape::Line> || std::is_same_v<S, FigureShape::Arrow>) {
          return {&s.from, &s.to};
        } else if constexpr (std::is_same_v<S, FigureShape::Rect> || std::is_same_v<S, FigureShape::Ellipse> ||
                             std::is_same_v<S, FigureShape::Triangle> || std::is_same_v<S, FigureShape::Text> ||
                             std::is_same_v<S, FigureShape::Polygon>) {
          return {&s.place};
        } else if constexpr (std::is_same_v<S, FigureShape::Circle> || std::is_same_v<S, FigureShape::Arc>) {
          return {&s.center};
        } else if constexpr (std::is_same_v<S, FigureShape::Polyline>) {
          return {&s.from};
        } else {
          return {};
        }
      },
      shape.value);
}

// floor((t_end - t_start) / t_step) + 1 in unsigned 64 bits, saturating; a NaN quotient counts 0.
std::uint64_t sample_count(double t_start, double t_end, double t_step) {
  // Example: t from 0 to 1 with step 0.25 gives quotient 4 and 5 samples.
  const double quotient = std::floor((t_end - t_start) / t_step);
  constexpr std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t whole = 0;
  // This bound is 2^64, the first double that no longer fits. A negative or NaN quotient fails
  // both tests, so it leaves `whole` at 0 and counts one sample.
  if (quotient >= 18446744073709551616.0) {
    whole = max;
  } else if (quotient > 0) {
    whole = static_cast<std::uint64_t>(quotient);
  }
  return whole == max ? max : whole + 1;
}

// The first failing check of one entry, as its finding; nothing when the entry is accepted.
// `ids` already holds the entry's own id.
std::optional<SourceDiagnostic> check_figure(const FigureDef& entry, const AnchorNames& anchors,
                                             const std::unordered_set<std::string>& ids) {
  // Every finding points at the whole entry's span, whatever part of it failed.
  auto error = [&entry](std::string message, std::string_view code) {
    return diagnostic_error_owned(std::move(message), entry.span, code);
  };
  const std::string figure = "figure `" + entry.id + "`";
  // Anchors are checked first, so an unknown instance is reported ahead of any shape-specific
  // problem.
  for (const FigureCoord* point : anchored_points(entry.shape)) {
    const auto* pin = std::get_if<FigureCoord::PinAnchor>(&point->value);
    if (pin != nullptr && !anchors.contains(pin->instance)) {
      return error(figure + " references unknown instance `" + pin->instance + "`", "E_FIG_003");
    }
  }
  if (const auto* arc = std::get_if<FigureShape::Arc>(&entry.shape.value)) {
    // The sweep range is open at -360 and closed at 360: -360 is rejected and 360 is accepted.
    if (arc->sweep_deg <= -360 || arc->sweep_deg > 360) {
      return error(figure + " arc sweep_deg `" + std::to_string(arc->sweep_deg) + "` is outside (-360..360]",
                   "E_FIG_004");
    }
  } else if (const auto* polygon = std::get_if<FigureShape::Polygon>(&entry.shape.value)) {
    // The point list is counted apart from `place`, so a polygon needs a place plus two listed
    // points.
    if (polygon->points.size() < 2) return error(figure + " needs at least 2 point(s)", "E_FIG_005");
  } else if (const auto* polyline = std::get_if<FigureShape::Polyline>(&entry.shape.value)) {
    if (polyline->points.empty()) return error(figure + " needs at least 1 point(s)", "E_FIG_005");
  } else if (const auto* curve = std::get_if<FigureShape::Parametric>(&entry.shape.value)) {
    if (std::holds_alternative<MathError>(parse_math(curve->x_expr))) {
      return error(figure + " has unparseable x_expr expression", "E_FIG_006");
    }
    if (std::holds_alternative<MathError>(parse_math(curve->y_expr))) {
      return error(figure + " has unparseable y_expr expression", "E_FIG_006");
    }
    // The sample limit is only computed for a forward range with a positive step; other ranges
    // reach no limit here.
    if (curve->t_step > 0 && curve->t_end >= curve->t_start) {
      const std::uint64_t samples = sample_count(curve->t_start, curve->t_end, curve->t_step);
      if (samples > kMaxParametricSamples) {
        return error(figure + " parametric curve would sample " + std::to_string(samples) +
                         " points (limit 100 000); increase t_step or narrow [t_start, t_end]",
                     "E_FIG_007");
      }
    }
  }
  const std::string* source = nullptr;
  if (const auto* pattern = std::get_if<FigureShape::Pattern>(&entry.shape.value)) source = &pattern->source;
  if (const auto* mirror = std::get_if<FigureShape::Mirror>(&entry.shape.value)) source = &mirror->source;
  if (source != nullptr) {
    // Because `ids` holds only this entry and the ones before it, a source has to be written
    // earlier in the module. An earlier entry that failed its own check still counts here, and
    // plan_expansions later skips the copy that would use it.
    if (*source == entry.id) return error(figure + " pattern/mirror source references itself", "E_FIG_009");
    if (!ids.contains(*source)) {
      return error(figure + " references unknown source figure `" + *source + "`", "E_FIG_008");
    }
  }
  return std::nullopt;
}

// Missing optional fields take their defaults here: z 0, visible and interactive true.
IrFigure lower_figure(const FigureDef& entry) {
  IrFigure figure;
  figure.id = SharedText(entry.id);
  figure.kind = lower_kind(entry.shape);
  figure.z = entry.z.value_or(0);
  figure.visible = entry.visible.value_or(true);
  figure.lock = parse_lock_level(entry.lock);
  figure.rot = entry.rot;
  figure.interactive = entry.interactive.value_or(true);
  figure.place = entry.place;
  figure.style = lower_figure_style(entry.style);
  figure.span = entry.span;
  return figure;
}

// C++ `%` keeps the sign of the dividend, so -90 % 360 is -90; adding 360 brings it to 270.
std::int64_t modulo_360(std::int64_t value) {
  const std::int64_t rest = value % 360;
  return rest < 0 ? rest + 360 : rest;
}

// round(2·φ − from_deg) for a line at φ degrees, half away from zero, NaN as 0, saturated to i32.
std::int64_t reflected_angle(double phi, std::int32_t from_deg) {
  // 2147483648.0 is 2^31, so the results clamp to the int32 range before the cast.
  const double turned = std::round(2.0 * phi - static_cast<double>(from_deg));
  if (std::isnan(turned)) return 0;
  if (turned <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  if (turned >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int64_t>(turned);
}

// Builds "c+f*(x)+s*(y)" from the original expressions, so they stay unchanged inside parentheses.
std::string rewritten(double constant, double first, std::string_view x, double second, std::string_view y) {
  std::string text = expression_number(constant) + "+" + expression_number(first) + "*(";
  text.append(x).append(")+").append(expression_number(second)).append("*(").append(y).append(")");
  return text;
}

// The curve's texts stay shared: the mirror image is only recorded, its texts made when asked for.
FigureKind mirror_parametric(const FigureKind::Parametric& curve, const IrMirrorAxis& axis) {
  FigureKind::Parametric out = curve;
  // Only one pending axis can be recorded, so an earlier one is turned into text before the new
  // axis replaces it.
  if (curve.mirrored_across) {
    // A mirror image of a mirror image: its texts are made now, and mirrored as written ones.
    auto [x, y] = parametric_expressions(curve);
    out.x_expr = SharedText(x);
    out.y_expr = SharedText(y);
  }
  out.mirrored_across = axis;
  return FigureKind{std::move(out)};
}

// A place (x, y) mirrored like a point of the figure.
Pair mirror_pair(Pair point, const IrMirrorAxis& axis) {
  // X negates the first coordinate and Y the second, matching negate_figure_x and negate_figure_y
  // in mirror_point.
  if (std::holds_alternative<IrMirrorAxis::X>(axis.value)) return {-point.first, point.second};
  if (std::holds_alternative<IrMirrorAxis::Y>(axis.value)) return {point.first, -point.second};
  const auto& line = std::get<IrMirrorAxis::Line>(axis.value);
  return reflect_point(point, line.p1, line.p2);
}

FigurePoint mirror_point(const FigurePoint& point, const IrMirrorAxis& axis) {
  if (std::holds_alternative<IrMirrorAxis::X>(axis.value)) return negate_figure_x(point);
  if (std::holds_alternative<IrMirrorAxis::Y>(axis.value)) return negate_figure_y(point);
  const auto& line = std::get<IrMirrorAxis::Line>(axis.value);
  return mirror_figure_point(point, line.p1, line.p2);
}

// Appends the `number`-th copy made by `pattern` (at index `pattern_at` of `figures`) of the figure
// at `source_at`. The list must have room: references into it stay valid only without reallocation.
void add_copy(std::vector<IrFigure>& figures, std::size_t pattern_at, std::size_t source_at,
              std::uint32_t number, FigureKind kind, std::optional<Pair> place) {
  // The new element is added before the references are taken, but callers also hold references
  // into `figures` across calls, so the list has to be reserved beforehand.
  IrFigure& copy = figures.emplace_back();
  const IrFigure& pattern = figures[pattern_at];
  const IrFigure& source = figures[source_at];
  copy.id = pattern.id;
  copy.copy_number = number;
  copy.kind = std::move(kind);
  copy.z = pattern.z;
  copy.visible = pattern.visible;
  copy.lock = pattern.lock;
  copy.rot = pattern.rot;
  copy.interactive = pattern.interactive;
  copy.place = place;
  // A pattern without its own style gives its copies the source's style.
  copy.style = pattern.style ? pattern.style : source.style;
  copy.span = pattern.span;
}

// How many copies a pattern or mirror makes, counted in 64 bits.
std::uint64_t copies_of(const IrFigure& figure) {
  if (std::holds_alternative<FigureKind::Mirror>(figure.kind.value)) return 1;
  const auto& op = std::get<FigureKind::Pattern>(figure.kind.value).op;
  if (const auto* grid = std::get_if<IrPatternOp::Grid>(&op.value)) {
    // The first cell is the source itself, so a 3 by 2 grid makes 5 copies. The product is taken
    // in 64 bits so two 32-bit counts cannot overflow.
    const std::uint64_t cells = std::uint64_t{grid->count_x} * grid->count_y;
    return cells == 0 ? 0 : cells - 1;
  }
  return std::get<IrPatternOp::Rotate>(op.value).count;
}

// What one copy of `kind` weighs against the file's point budget.
std::uint64_t points_of(const FigureKind& kind) {
  if (const auto* polygon = std::get_if<FigureKind::Polygon>(&kind.value)) return polygon->points.size();
  if (const auto* polyline = std::get_if<FigureKind::Polyline>(&kind.value)) return polyline->points.size();
  // A text costs one point per UTF-8 character, and shapes with no point list cost one.
  if (const auto* text = std::get_if<FigureKind::Text>(&kind.value)) return utf8_count_chars(text->text.view());
  return 1;
}

}  // namespace

// Pin anchors keep their instance, pin and offset; every other coordinate is read as absolute.
FigurePoint lower_figure_point(const FigureCoord& coord) {
  if (const auto* pin = std::get_if<FigureCoord::PinAnchor>(&coord.value)) {
    return FigurePoint{FigurePoint::PinAnchor{SharedText(pin->instance), SharedText(pin->pin), pin->dx, pin->dy}};
  }
  const auto& point = std::get<FigureCoord::Absolute>(coord.value);
  return FigurePoint{FigurePoint::Absolute{point.x, point.y}};
}

std::pair<std::string, std::string> parametric_expressions(const FigureKind::Parametric& curve) {
  std::pair<std::string, std::string> texts{curve.x_expr.str(), curve.y_expr.str()};
  // An unmirrored curve returns its stored texts unchanged.
  if (!curve.mirrored_across) return texts;
  const IrMirrorAxis::Line* line = std::get_if<IrMirrorAxis::Line>(&curve.mirrored_across->value);
  if (line == nullptr) {
    std::string& mirrored = std::holds_alternative<IrMirrorAxis::X>(curve.mirrored_across->value) ? texts.first
                                                                                                   : texts.second;
    // X mirrors x and Y mirrors y, by negating the whole expression: "t" becomes "-(t)".
    mirrored = "-(" + mirrored + ")";
    return texts;
  }
  const double dx = line->p2.first - line->p1.first;
  const double dy = line->p2.second - line->p1.second;
  const double length = dx * dx + dy * dy;
  // A line whose squared length is below double epsilon has no usable direction, and the texts are
  // returned unmirrored.
  if (length < 2.220446049250313e-16) return texts;
  // a, b and d form the reflection matrix across the line's direction, and (tx, ty) moves its
  // fixed point to p1. Example: the line from (0,0) to (1,1) gives a = d = 0, b = 1 and t = 0, so
  // x becomes "0+0*(x)+1*(y)" and x and y are swapped.
  const double a = 2.0 * dx * dx / length - 1.0;
  const double b = 2.0 * dx * dy / length;
  const double d = 2.0 * dy * dy / length - 1.0;
  const double tx = (1.0 - a) * line->p1.first - b * line->p1.second;
  const double ty = (1.0 - d) * line->p1.second - b * line->p1.first;
  return {rewritten(tx, a, curve.x_expr, b, curve.y_expr), rewritten(ty, b, curve.x_expr, d, curve.y_expr)};
}

std::string expression_number(double value) {
  if (std::isnan(value)) return "NaN";
  // The fixed format without a precision is the shortest text that reads back exactly; the widest
  // (the smallest subnormal) needs well under 400 characters.
  char buffer[400];
  // The fixed format never uses an exponent, so the text reads as a plain decimal number inside
  // the rewritten expressions.
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  // If the conversion fails, the text becomes "0".
  if (ec != std::errc()) return "0";
  return std::string(buffer, end);
}

// Arcs and parametric curves get special handling. Other kinds have each anchor point mirrored,
// then any point list mirrored in the same way.
FigureKind mirror_figure_kind(const FigureKind& kind, const IrMirrorAxis& axis) {
  if (const auto* arc = std::get_if<FigureKind::Arc>(&kind.value)) {
    FigureKind::Arc out = *arc;
    out.center = mirror_point(arc->center, axis);
    // Lowered arcs keep their sweep within (-360, 360]; the bound only guards other callers.
    out.sweep_deg = static_cast<std::int32_t>(
        std::min<std::int64_t>(-std::int64_t{arc->sweep_deg}, std::numeric_limits<std::int32_t>::max()));
    // Example: from 30 with sweep 90 across X becomes from 150 with sweep -90; across Y it becomes
    // from 330. Negating the sweep keeps the arc covering the mirrored span.
    const std::int64_t from = arc->from_deg;
    if (std::holds_alternative<IrMirrorAxis::X>(axis.value)) {
      out.from_deg = static_cast<std::int32_t>(modulo_360(180 - from));
    } else if (std::holds_alternative<IrMirrorAxis::Y>(axis.value)) {
      out.from_deg = static_cast<std::int32_t>(modulo_360(-from));
    } else {
      const auto& line = std::get<IrMirrorAxis::Line>(axis.value);
      // atan2 gives the line's direction in radians; multiplying by 180/π turns it into degrees.
      const double phi = std::atan2(line.p2.second - line.p1.second, line.p2.first - line.p1.first) *
                         57.29577951308232;
      out.from_deg = static_cast<std::int32_t>(modulo_360(reflected_angle(phi, arc->from_deg)));
    }
    return FigureKind{std::move(out)};
  }
  if (const auto* curve = std::get_if<FigureKind::Parametric>(&kind.value)) return mirror_parametric(*curve, axis);
  FigureKind out = map_figure_points(kind, [&axis](const FigurePoint& point) { return mirror_point(point, axis); });
  // The number lists of polygons and polylines are mirrored like their first point.
  std::vector<Pair>* points = nullptr;
  if (auto* polygon = std::get_if<FigureKind::Polygon>(&out.value)) points = &polygon->points;
  if (auto* polyline = std::get_if<FigureKind::Polyline>(&out.value)) points = &polyline->points;
  if (points != nullptr) {
    for (Pair& point : *points) point = mirror_pair(point, axis);
  }
  return out;
}

namespace {

// A pattern or mirror that expands: where it and its source stand, and how many copies it makes.
struct Expansion {
  // The pattern's index and its source's index among the written figures, both fixed before any
  // copy is appended.
  std::size_t pattern_at;
  std::size_t source_at;
  std::uint64_t copies;
};

// The patterns and mirrors of `figures` that expand, in order, their copies charged to `budget`.
// One whose source was dropped makes nothing; one that would pass the budget gets "E_FIG_010".
std::vector<Expansion> plan_expansions(const std::vector<IrFigure>& figures, LoweringBudget& budget,
                                       std::vector<SourceDiagnostic>& diagnostics) {
  // The first figure of each id; generated figures never join, so they are never sources.
  std::unordered_map<std::string_view, std::size_t> first_of;
  first_of.reserve(figures.size());
  for (std::size_t i = 0; i < figures.size(); ++i) first_of.emplace(figures[i].id.view(), i);

  std::vector<Expansion> expansions;
  for (std::size_t i = 0; i < figures.size(); ++i) {
    const IrFigure& figure = figures[i];
    const SharedText* source = nullptr;
    if (const auto* pattern = std::get_if<FigureKind::Pattern>(&figure.kind.value)) source = &pattern->source;
    if (const auto* mirror = std::get_if<FigureKind::Mirror>(&figure.kind.value)) source = &mirror->source;
    if (source == nullptr) continue;
    auto found = first_of.find(source->view());
    // This also covers a source whose entry was dropped by its checks even though its id passed
    // check_figure.
    if (found == first_of.end()) continue;  // the source was dropped
    const std::uint64_t copies = copies_of(figure);
    // The limit is compared by subtraction so that the budget's running total never has to be
    // added to a large count. A rejected expansion charges nothing and makes no copies.
    if (copies > kMaxGeneratedFigures - budget.generated_figures) {
      diagnostics.push_back(diagnostic_error_owned("figure `" + figure.id.str() + "` pattern would generate " +
                                                       std::to_string(copies) + " figures (limit 100 000)",
                                                   figure.span, "E_FIG_010"));
      continue;
    }
    // At most kMaxGeneratedFigures copies of one text or list: no overflow.
    const std::uint64_t points = copies * points_of(figures[found->second].kind);
    if (points > kMaxGeneratedPoints - budget.generated_points) {
      diagnostics.push_back(diagnostic_error_owned("figure `" + figure.id.str() + "` pattern would generate " +
                                                       std::to_string(points) + " points (limit 2 000 000)",
                                                   figure.span, "E_FIG_010"));
      continue;
    }
    budget.generated_figures += copies;
    budget.generated_points += points;
    expansions.push_back({i, found->second, copies});
  }
  return expansions;
}

// The copy-making steps below append to `figures`, which has room for every copy: the references
// they hold into it stay valid while it grows.

// A mirror's one copy: the source mirrored across the axis. A placed source's place is mirrored
// too, then moved by the mirror's own place; otherwise the copy takes the mirror's place.
void add_mirror_copy(std::vector<IrFigure>& figures, const Expansion& e,
                     const FigureKind::Mirror& mirror) {
  // Example: a source placed at (2, 3), mirrored across X, gives (-2, 3); a mirror place of (10,
  // 0) then moves it to (8, 3).
  const std::optional<Pair> place = figures[e.pattern_at].place;
  std::optional<Pair> mirrored = place;
  if (const std::optional<Pair>& source_place = figures[e.source_at].place) {
    mirrored = mirror_pair(*source_place, mirror.axis);
    if (place) mirrored = Pair{mirrored->first + place->first, mirrored->second + place->second};
  }
  FigureKind kind = mirror_figure_kind(figures[e.source_at].kind, mirror.axis);
  add_copy(figures, e.pattern_at, e.source_at, 1, std::move(kind), mirrored);
}

// A grid's copies, row by row, each cell but the first moved by its offset.
void add_grid_copies(std::vector<IrFigure>& figures, const Expansion& e,
                     const IrPatternOp::Grid& grid) {
  // Every copy keeps the pattern's place; only its points are moved.
  const std::optional<Pair> place = figures[e.pattern_at].place;
  const FigureKind& source_kind = figures[e.source_at].kind;
  std::uint32_t k = 0;
  for (std::uint32_t j = 0; j < grid.count_y; ++j) {
    for (std::uint32_t i = 0; i < grid.count_x; ++i) {
      if (i == 0 && j == 0) continue;
      // Copies are numbered row by row. A 2 by 2 grid with dx 5 and dy 4 gives copy 1 at (5, 0),
      // copy 2 at (0, 4) and copy 3 at (5, 4).
      const Pair offset{static_cast<double>(i) * grid.dx, static_cast<double>(j) * grid.dy};
      FigureKind moved = map_figure_points(
          source_kind, [&offset](const FigurePoint& point) { return translate_figure_point(offset, point); });
      add_copy(figures, e.pattern_at, e.source_at, ++k, std::move(moved), place);
    }
  }
}

// A rotation's copies, the k-th turned by k steps about an absolute centre (else the origin).
void add_rotated_copies(std::vector<IrFigure>& figures, const Expansion& e,
                        const IrPatternOp::Rotate& rotate) {
  const std::optional<Pair> place = figures[e.pattern_at].place;
  const FigureKind& source_kind = figures[e.source_at].kind;
  Pair centre{0.0, 0.0};
  // A pin-anchored centre cannot be resolved here, so the rotation turns about the origin.
  if (const auto* absolute = std::get_if<FigurePoint::Absolute>(&rotate.center.value)) {
    centre = {absolute->x, absolute->y};
  }
  for (std::uint64_t k = 1; k <= rotate.count; ++k) {
    // Example: count 3 with step 90 gives copies turned by 90, 180 and 270 degrees.
    const double angle = static_cast<double>(k) * rotate.step_deg;
    FigureKind turned = map_figure_points(source_kind, [&centre, angle](const FigurePoint& point) {
      return rotate_figure_point(centre, angle, point);
    });
    add_copy(figures, e.pattern_at, e.source_at, static_cast<std::uint32_t>(k), std::move(turned), place);
  }
}

}  // namespace

void expand_figures(std::vector<IrFigure>& figures, LoweringBudget& budget,
                    std::vector<SourceDiagnostic>& diagnostics) {
  // First every expansion and its charge to the budget, so that the list grows once.
  const std::vector<Expansion> expansions = plan_expansions(figures, budget, diagnostics);
  std::uint64_t total = 0;
  // Each copy count stays under the figure limit, so the sum cannot overflow.
  for (const Expansion& e : expansions) total += e.copies;
  // This single reserve keeps the references in the add_* steps valid while copies are appended.
  figures.reserve(figures.size() + total);

  for (const Expansion& e : expansions) {
    const FigureKind& kind = figures[e.pattern_at].kind;
    if (const auto* mirror = std::get_if<FigureKind::Mirror>(&kind.value)) {
      add_mirror_copy(figures, e, *mirror);
      continue;
    }
    const IrPatternOp& op = std::get<FigureKind::Pattern>(kind.value).op;
    if (const auto* grid = std::get_if<IrPatternOp::Grid>(&op.value)) {
      add_grid_copies(figures, e, *grid);
    } else {
      add_rotated_copies(figures, e, std::get<IrPatternOp::Rotate>(op.value));
    }
  }
}

std::vector<IrFigure> lower_figures(const ModuleDef& module, const AnchorNames& anchors,
                                    LoweringBudget& budget, std::vector<SourceDiagnostic>& diagnostics) {
  std::vector<IrFigure> figures;
  std::unordered_set<std::string> ids;
  for (const FigureDef& entry : module.figures) {
    // The first entry with an id wins; a later duplicate is dropped before it is checked.
    if (!ids.insert(entry.id).second) {
      diagnostics.push_back(
          diagnostic_error_owned("duplicate figure id `" + entry.id + "` in `figures {}`", entry.span, "E_FIG_002"));
      continue;
    }
    // The id is registered before this check, so an entry that fails still counts as a known
    // source for later entries.
    if (std::optional<SourceDiagnostic> finding = check_figure(entry, anchors, ids)) {
      diagnostics.push_back(std::move(*finding));
      continue;
    }
    figures.push_back(lower_figure(entry));
  }
  // Copies are appended after every written figure, in the order of their patterns and mirrors.
  expand_figures(figures, budget, diagnostics);
  return figures;
}

}  // namespace vorn
