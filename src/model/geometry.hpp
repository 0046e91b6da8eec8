// Point transforms that build pattern and mirror copies of figures. Pure, on 64-bit floats; results
// must match to the bit, so nothing here may be reassociated or fused.
#pragma once

#include <type_traits>
#include <utility>
#include <variant>

#include "model/figure.hpp"

namespace vorn {

// Mirror image of `point` across the line through `p1` and `p2`; a degenerate line (squared length
// below 2^-52) leaves the point unchanged.
std::pair<double, double> reflect_point(std::pair<double, double> point, std::pair<double, double> p1,
                                        std::pair<double, double> p2);

// Transforms of one point. Pin-anchored points are kept by the mirror and the rotation (their
// instance's position is unknown); negation and translation change their offset.
FigurePoint mirror_figure_point(const FigurePoint& point, std::pair<double, double> p1,
                                std::pair<double, double> p2);
FigurePoint negate_figure_x(const FigurePoint& point);
FigurePoint negate_figure_y(const FigurePoint& point);
FigurePoint translate_figure_point(std::pair<double, double> offset, const FigurePoint& point);
// Counter-clockwise (with y up) by `angle_deg` degrees about `centre`.
FigurePoint rotate_figure_point(std::pair<double, double> centre, double angle_deg, const FigurePoint& point);

// Applies `transform` (FigurePoint -> FigurePoint) to every FigurePoint of the kind's geometry, first
// point first. Sizes, radii, angles, texts and the number lists of polygons and polylines are copied;
// parametric, pattern and mirror kinds are copied whole.
template <class Transform>
FigureKind map_figure_points(const FigureKind& kind, Transform&& transform) {
  return std::visit(
      [&transform](const auto& geometry) -> FigureKind {
        using K = std::decay_t<decltype(geometry)>;
        K out = geometry;
        if constexpr (std::is_same_v<K, FigureKind::Line> || std::is_same_v<K, FigureKind::Arrow>) {
          out.from = transform(geometry.from);
          out.to = transform(geometry.to);
        } else if constexpr (std::is_same_v<K, FigureKind::Rect> || std::is_same_v<K, FigureKind::Triangle> ||
                             std::is_same_v<K, FigureKind::Ellipse> || std::is_same_v<K, FigureKind::Text> ||
                             std::is_same_v<K, FigureKind::Polygon>) {
          out.place = transform(geometry.place);
        } else if constexpr (std::is_same_v<K, FigureKind::Circle> || std::is_same_v<K, FigureKind::Arc>) {
          out.center = transform(geometry.center);
        } else if constexpr (std::is_same_v<K, FigureKind::Polyline>) {
          out.from = transform(geometry.from);
        }
        return FigureKind{std::move(out)};
      },
      kind.value);
}

}  // namespace vorn
