/*
 * Builds the point transforms behind pattern and mirror copies of figures. reflect_point projects
 * the point onto the line to find its foot, then steps the same distance again past it. Mirroring
 * and rotating change only absolute points: a pin-anchored point passes through unchanged, because
 * its instance's position is unknown. Negation and translation apply to both forms, changing the
 * coordinates of an absolute point or the offset of an anchored one.
 */
#include "model/geometry.hpp"

#include <cmath>

namespace vorn {

namespace {

// Compared against the squared length dx² + dy², not the length itself.
constexpr double degenerate_length = 2.220446049250313e-16;  // 2^-52
constexpr double radians_per_degree = 0.017453292519943295;

}  // namespace

std::pair<double, double> reflect_point(std::pair<double, double> point, std::pair<double, double> p1,
                                        std::pair<double, double> p2) {
  const auto [x, y] = point;
  const auto [x1, y1] = p1;
  const double dx = p2.first - x1;
  const double dy = p2.second - y1;
  const double length = dx * dx + dy * dy;
  // Written this way round so a NaN length is not taken as degenerate.
  if (degenerate_length > length) return point;
  // t places the foot of the perpendicular along p1→p2. For the point (0, 1) and the line (0,
  // 0)–(2, 0): dx = 2, dy = 0, length = 4, t = 0, so the foot is (0, 0).
  const double t = ((x - x1) * dx + (y - y1) * dy) / length;
  const double fx = x1 + t * dx;
  const double fy = y1 + t * dy;
  // The image is the foot plus (foot − point); in the example above it is (0, −1). The header
  // requires bit-exact results, so the arithmetic keeps this exact form.
  return {fx + fx - x, fy + fy - y};
}

FigurePoint mirror_figure_point(const FigurePoint& point, std::pair<double, double> p1,
                                std::pair<double, double> p2) {
  if (const auto* a = std::get_if<FigurePoint::Absolute>(&point.value)) {
    const auto [x, y] = reflect_point({a->x, a->y}, p1, p2);
    return FigurePoint{FigurePoint::Absolute{x, y}};
  }
  return point;
}

FigurePoint negate_figure_x(const FigurePoint& point) {
  FigurePoint out = point;
  if (auto* a = std::get_if<FigurePoint::Absolute>(&out.value)) {
    a->x = -a->x;
  } else {
    // FigurePoint's variant has only these two alternatives, so std::get here cannot throw.
    auto& anchor = std::get<FigurePoint::PinAnchor>(out.value);
    anchor.dx = -anchor.dx;
  }
  return out;
}

FigurePoint negate_figure_y(const FigurePoint& point) {
  FigurePoint out = point;
  if (auto* a = std::get_if<FigurePoint::Absolute>(&out.value)) {
    a->y = -a->y;
  } else {
    auto& anchor = std::get<FigurePoint::PinAnchor>(out.value);
    anchor.dy = -anchor.dy;
  }
  return out;
}

FigurePoint translate_figure_point(std::pair<double, double> offset, const FigurePoint& point) {
  FigurePoint out = point;
  if (auto* a = std::get_if<FigurePoint::Absolute>(&out.value)) {
    a->x = a->x + offset.first;
    a->y = a->y + offset.second;
  } else {
    auto& anchor = std::get<FigurePoint::PinAnchor>(out.value);
    anchor.dx = anchor.dx + offset.first;
    anchor.dy = anchor.dy + offset.second;
  }
  return out;
}

FigurePoint rotate_figure_point(std::pair<double, double> centre, double angle_deg, const FigurePoint& point) {
  const auto* a = std::get_if<FigurePoint::Absolute>(&point.value);
  // Anchored points come back as they are, unrotated.
  if (a == nullptr) return point;
  const double r = angle_deg * radians_per_degree;
  const double s = std::sin(r);
  const double c = std::cos(r);
  const double vx = a->x - centre.first;
  const double vy = a->y - centre.second;
  // Standard rotation of the offset from the centre. Rotating (1, 0) about (0, 0) by 90 gives s =
  // 1 and c ≈ 6e-17, so the result is about (0, 1).
  return FigurePoint{FigurePoint::Absolute{centre.first + (vx * c - vy * s), centre.second + (vy * c + vx * s)}};
}

}  // namespace vorn
