/*
 * Checks the figure-point geometry helpers down to the bit. It covers reflecting a point across a
 * line given by two points, and rotating, negating, translating and mirroring absolute points. It
 * also shows how pin-anchored points react to each transform. Last, it checks map_figure_points,
 * which passes each positional point of a figure kind through a callback and leaves every other
 * field and the kind's tag as they were.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "model/geometry.hpp"

namespace vorn {
namespace {

using XY = std::pair<double, double>;

FigurePoint abs_point(double x, double y) { return FigurePoint{FigurePoint::Absolute{x, y}}; }
// Pin-anchored points sit on instance U1, pin 1, with dx and dy as the offset from that pin.
FigurePoint pin_point(double dx, double dy) { return FigurePoint{FigurePoint::PinAnchor{SharedText("U1"), SharedText("1"), dx, dy}}; }

// Bit-exact comparison: distinguishes 0 from -0 and tiny residues from 0.
void expect_bits(const FigurePoint& p, double x, double y) {
  // get_if yields null when the point is pin-anchored; the ASSERT then ends only this helper,
  // while the calling test records the failure and goes on.
  const auto* a = std::get_if<FigurePoint::Absolute>(&p.value);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(std::bit_cast<std::uint64_t>(a->x), std::bit_cast<std::uint64_t>(x)) << a->x << " vs " << x;
  EXPECT_EQ(std::bit_cast<std::uint64_t>(a->y), std::bit_cast<std::uint64_t>(y)) << a->y << " vs " << y;
}

TEST(Geometry, ReflectPoint) {
  struct Case {
    XY point, p1, p2, expected;
  };
  const Case cases[] = {
      {{0, 1}, {0, 0}, {1, 0}, {0, -1}},
      {{2, 0}, {0, 0}, {1, 1}, {0, 2}},
      {{3, 4}, {1, 1}, {1, 1}, {3, 4}},
      // Squared length about 1e-18, below 2^-52: degenerate, the point comes back unchanged.
      {{3, 4}, {1, 1}, {1 + 1e-9, 1}, {3, 4}},
  };
  // The second case reflects (2,0) across the line y = x to (0,2); the third passes equal end
  // points, a zero-length line, and gets the point back unchanged.
  for (const auto& c : cases) EXPECT_EQ(reflect_point(c.point, c.p1, c.p2), c.expected);
  // A NaN length is not degenerate: the computation goes on and yields NaN.
  const XY nan_line = reflect_point({1, 2}, {0, 0}, {std::numeric_limits<double>::quiet_NaN(), 0});
  EXPECT_TRUE(std::isnan(nan_line.first));
}

TEST(Geometry, PointTransformsToTheBit) {
  // A 90 degree turn of (1,0) leaves a tiny residue in x instead of an exact zero, and the bit
  // check demands exactly that residue.
  expect_bits(rotate_figure_point({0, 0}, 90, abs_point(1, 0)), 6.123233995736766e-17, 1);
  // Around (1,1) the point sits at offset (1,0); half a turn brings x back to exactly 0, while the
  // rounding residue lands in y as one step above 1.
  expect_bits(rotate_figure_point({1, 1}, 180, abs_point(2, 1)), 0.0, 1.0000000000000002);
  // Negating an x of 0 must give -0.0, which only a bit comparison tells apart from 0.
  expect_bits(negate_figure_x(abs_point(0, 5)), -0.0, 5);
  expect_bits(negate_figure_y(abs_point(3, 0)), 3, -0.0);
  expect_bits(translate_figure_point({10, 0.5}, abs_point(1.5, -2)), 11.5, -1.5);
  expect_bits(mirror_figure_point(abs_point(0, 1), {0, 0}, {1, 0}), 0, -1);
}

TEST(Geometry, PinAnchoredPoints) {
  const FigurePoint anchored = pin_point(1, 2);
  EXPECT_EQ(translate_figure_point({10, 0}, anchored), pin_point(11, 2));
  EXPECT_EQ(negate_figure_x(anchored), pin_point(-1, 2));
  EXPECT_EQ(negate_figure_y(anchored), pin_point(1, -2));
  // Translation and negation change the pin offset, but rotation and mirroring return a
  // pin-anchored point as it was.
  EXPECT_EQ(rotate_figure_point({0, 0}, 90, anchored), anchored);
  EXPECT_EQ(mirror_figure_point(anchored, {0, 0}, {1, 1}), anchored);
  // Negating a zero offset keeps the sign bit, and the instance and pin names come through
  // unchanged.
  const auto negated = std::get<FigurePoint::PinAnchor>(negate_figure_x(pin_point(0, 0)).value);
  EXPECT_TRUE(std::signbit(negated.dx));
  EXPECT_EQ(negated.instance, "U1");
  EXPECT_EQ(negated.pin, "1");
}

TEST(Geometry, MapFigurePointsMovesOnlyPoints) {
  const FigurePoint a = abs_point(1, 2);
  const FigurePoint b = abs_point(3, 4);
  const std::vector<XY> list{{5, 6}, {7, 8}};
  const FigureKind::Parametric parametric{SharedText("cos(t)"), SharedText("sin(t)"), 0, 1, 0.1, ParametricConnect::None, {}};
  // The pattern's rotation holds point a, yet the cases below expect map_figure_points not to
  // visit it.
  const FigureKind::Pattern pattern{SharedText("src"), IrPatternOp{IrPatternOp::Rotate{a, 4, 90}}};
  const FigureKind::Mirror mirror{SharedText("src"), IrMirrorAxis{IrMirrorAxis::Line{{0, 0}, {1, 1}}}};

  struct Case {
    FigureKind kind;
    FigureKind expected;
    std::vector<FigurePoint> visited;
  };
  const FigurePoint a2 = abs_point(101, 2);
  const FigurePoint b2 = abs_point(103, 4);
  // Each figure keeps its sizes, radii, angles, text and point lists; only the listed points move
  // by 100 in x, and they are visited in field order, as Arrow's b before a shows.
  const Case cases[] = {
      {{FigureKind::Line{a, b}}, {FigureKind::Line{a2, b2}}, {a, b}},
      {{FigureKind::Rect{a, {2, 3}}}, {FigureKind::Rect{a2, {2, 3}}}, {a}},
      {{FigureKind::Circle{a, 5}}, {FigureKind::Circle{a2, 5}}, {a}},
      {{FigureKind::Ellipse{a, {2, 3}}}, {FigureKind::Ellipse{a2, {2, 3}}}, {a}},
      {{FigureKind::Arc{a, 5, 30, -90}}, {FigureKind::Arc{a2, 5, 30, -90}}, {a}},
      {{FigureKind::Arrow{b, a}}, {FigureKind::Arrow{b2, a2}}, {b, a}},
      {{FigureKind::Text{a, SharedText("hi")}}, {FigureKind::Text{a2, SharedText("hi")}}, {a}},
      {{FigureKind::Triangle{a, {2, 3}}}, {FigureKind::Triangle{a2, {2, 3}}}, {a}},
      {{FigureKind::Polygon{a, list}}, {FigureKind::Polygon{a2, list}}, {a}},
      {{FigureKind::Polyline{b, list}}, {FigureKind::Polyline{b2, list}}, {b}},
      {{parametric}, {parametric}, {}},
      {{pattern}, {pattern}, {}},
      {{mirror}, {mirror}, {}},
  };
  for (const auto& c : cases) {
    std::vector<FigurePoint> visited;
    const FigureKind out = map_figure_points(c.kind, [&visited](const FigurePoint& p) {
      visited.push_back(p);
      return translate_figure_point({100, 0}, p);
    });
    // The variant index printed with each failure tells which case broke.
    EXPECT_EQ(out, c.expected) << "tag " << c.kind.value.index();
    EXPECT_EQ(out.value.index(), c.kind.value.index());
    EXPECT_EQ(visited, c.visited) << "tag " << c.kind.value.index();
  }
}

}  // namespace
}  // namespace vorn
