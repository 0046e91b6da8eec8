// Checks of imported custom symbols: every finding's text, place and severity, which symbols are
// accepted, the drawing bounds, and the number texts inside the messages.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "workspace/custom_symbols.hpp"
#include "workspace/message_number.hpp"

namespace vorn {
namespace {

using D = DrawCommand;

// Spans that tell symbols (line 100 + index) and pins (line = pin's own tag) apart.
Span at_line(std::uint32_t line) { return Span{line, line + 1, line, 1}; }

// Builds a pin that points Left with no length of its own and leaves the optional field after the
// length unset; `line` is a tag, not a source line, so each finding can be traced back to the pin
// it came from.
SymbolPinDef pin(std::string name, double x, double y, PinDirection dir = PinDirection::Left,
                 std::optional<double> length = std::nullopt, std::uint32_t line = 1) {
  return SymbolPinDef{std::move(name), x, y, dir, length, std::nullopt, at_line(line)};
}

SymbolDef symbol(std::string name, std::vector<SymbolPinDef> pins, std::vector<DrawCommand> draw,
                 std::uint32_t line = 100) {
  return SymbolDef{std::move(name), {}, std::move(pins), std::move(draw), std::nullopt, at_line(line)};
}

// A box from (-5, -5) to (5, 5) that holds every pin of the cases below.
std::vector<DrawCommand> box() { return {{D::Rect{{-5, -5}, 10, 10, std::nullopt}}}; }

// One finding in the form the test compares: the code is the empty string when a diagnostic
// carries none, `line` is the span's line, and the severity is an error unless the case says
// otherwise.
struct Expected {
  std::string code;
  std::string message;
  std::uint32_t line;
  std::uint8_t severity = severity_error;
};

// `findings` must match the diagnostics in the order they are emitted. `accepted` lists the names
// of the accepted symbols, in their order.
struct SymbolCase {
  std::string name;
  std::vector<SymbolDef> symbols;
  std::vector<Expected> findings;
  std::vector<std::string> accepted;
};

void PrintTo(const SymbolCase& c, std::ostream* os) { *os << c.name; }

class CustomSymbolChecks : public testing::TestWithParam<SymbolCase> {};

// Every diagnostic of this check is expected to be FindingKind::Other, warnings included.
TEST_P(CustomSymbolChecks, FindingsAndAcceptedSymbols) {
  const SymbolCase& c = GetParam();
  CustomSymbolCheck result = check_custom_symbols(c.symbols);
  std::vector<Expected> got;
  for (const auto& d : result.diagnostics) {
    EXPECT_EQ(d.kind, FindingKind::Other);
    got.push_back({d.code.value_or(""), d.message, d.span.line, d.severity});
  }
  // ASSERT rather than EXPECT, so the indexed loop below never reads past either vector.
  ASSERT_EQ(got.size(), c.findings.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].code, c.findings[i].code) << i;
    EXPECT_EQ(got[i].message, c.findings[i].message) << i;
    EXPECT_EQ(got[i].line, c.findings[i].line) << i;
    EXPECT_EQ(got[i].severity, c.findings[i].severity) << i;
  }
  std::vector<std::string> accepted;
  for (const auto& s : result.accepted) accepted.push_back(s.name);
  EXPECT_EQ(accepted, c.accepted);
}

using enum PinDirection;

// Worked outcomes, with box() spanning -5..5. Built-in names match case-sensitively: "resistor"
// collides but "Resistor" is accepted. An empty drawing skips the bounds check, so a pin at (40,
// 0) draws no warning. The first "duplicate position" case expects a finding only at b, which sits
// 1e-10 from a; pin c at 2e-9 draws no finding. Three pins at one spot give one finding each for
// pins 2 and 3, not one per pair. A default stub is 1 long: p Right from 0.5 ends at 1.5. Down
// adds to y: s ends at (0, 0.75). Up from y=1 ends at 0. A pin on the box edge (5, 5) counts as
// inside. The first duplicate-name case reports only E_SYM_008, even though its second symbol's
// pin lies outside the box; a symbol with an error does not claim its name, so the next one with
// that name is accepted. NaN pins get one E_SYM_003 each, printed as NaN, and no
// duplicate-position finding.
INSTANTIATE_TEST_SUITE_P(
    Cases, CustomSymbolChecks,
    testing::Values(
        SymbolCase{"valid", {symbol("S", {pin("a", 0, 0)}, box())}, {}, {"S"}},
        SymbolCase{"builtin_name_is_taken",
                   {symbol("resistor", {pin("a", 0, 0)}, box())},
                   {{"E_SYM_007", "symbol name 'resistor' collides with a built-in template", 100}},
                   {}},
        SymbolCase{"builtin_names_are_case_sensitive",
                   {symbol("Resistor", {pin("a", 0, 0)}, box()),
                    symbol("__net_label_only", {pin("a", 0, 0)}, box(), 101),
                    symbol("antenna_loop", {pin("a", 0, 0)}, box(), 102)},
                   {{"E_SYM_007", "symbol name '__net_label_only' collides with a built-in template", 101},
                    {"E_SYM_007", "symbol name 'antenna_loop' collides with a built-in template", 102}},
                   {"Resistor"}},
        SymbolCase{"no_pins_and_no_drawing",
                   {symbol("resistor", {}, {})},
                   {{"E_SYM_007", "symbol name 'resistor' collides with a built-in template", 100},
                    {"E_SYM_006", "symbol 'resistor' has no pins", 100},
                    {"E_SYM_005", "symbol 'resistor' has empty draw block", 100}},
                   {}},
        SymbolCase{"empty_drawing_skips_the_bounds",
                   {symbol("S", {pin("a", 40, 0)}, {})},
                   {{"E_SYM_005", "symbol 'S' has empty draw block", 100}},
                   {}},
        SymbolCase{"duplicate_position_within_tolerance",
                   {symbol("S", {pin("a", 0, 0, Left, {}, 1), pin("b", 0.0000000001, 0, Left, {}, 2),
                                 pin("c", 0.000000002, 0, Left, 1.000000002, 3)},
                           box())},
                   {{"E_SYM_002", "duplicate pin position (0.0000000001, 0) in symbol 'S'", 2}},
                   {}},
        SymbolCase{"duplicate_position_reported_once_per_pin",
                   {symbol("S", {pin("a", 1, 1, Left, {}, 1), pin("b", 1, 1, Left, {}, 2),
                                 pin("c", 1, 1, Left, {}, 3)},
                           box())},
                   {{"E_SYM_002", "duplicate pin position (1, 1) in symbol 'S'", 2},
                    {"E_SYM_002", "duplicate pin position (1, 1) in symbol 'S'", 3}},
                   {}},
        SymbolCase{"duplicate_name",
                   {symbol("S", {pin("a", 0, 0, Left, {}, 1), pin("a", 2, 0, Left, {}, 2)}, box())},
                   {{"E_SYM_004", "duplicate pin name 'a' in symbol 'S'", 2}},
                   {}},
        SymbolCase{"stub_off_grid",
                   {symbol("S", {pin("p", 0.5, 0, Right, {}, 1), pin("q", 0.5, 0.25, Right, 0.5, 2),
                                 pin("r", 0.5, 2, Right, 0.5, 3), pin("s", 0, 0.5, Down, 0.25, 4)},
                           box())},
                   {{"E_SYM_003",
                     "pin 'p' stub endpoint (1.5, 0) is not on integer grid (position + direction "
                     "\xC3\x97 pin_length)",
                     1},
                    {"E_SYM_003",
                     "pin 'q' stub endpoint (1, 0.25) is not on integer grid (position + direction "
                     "\xC3\x97 pin_length)",
                     2},
                    {"E_SYM_003",
                     "pin 's' stub endpoint (0, 0.75) is not on integer grid (position + direction "
                     "\xC3\x97 pin_length)",
                     4}},
                   {}},
        SymbolCase{"stub_grid_tolerance_and_negative_halves",
                   {symbol("S", {pin("a", -0.5, 0, Left, 0.5, 1), pin("b", 0.0000000009, 1, Up, {}, 2),
                                 pin("c", -2.5, 3, Right, 0.5, 3)},
                           box())},
                   {},
                   {"S"}},
        SymbolCase{"pin_outside_the_drawing_is_a_warning",
                   {symbol("S", {pin("in", -6, 0, Left, {}, 1), pin("edge", 5, 5, Left, {}, 2),
                                 pin("low", 0, 7, Down, {}, 3)},
                           box())},
                   {{"W_SYM_001",
                     "pin 'in' at (-6, 0) lies outside the drawing bounding box in symbol 'S'", 1,
                     severity_warning},
                    {"W_SYM_001",
                     "pin 'low' at (0, 7) lies outside the drawing bounding box in symbol 'S'", 3,
                     severity_warning}},
                   {"S"}},
        SymbolCase{"second_valid_symbol_of_a_name_reports_only_the_duplicate",
                   {symbol("S", {pin("a", 0, 0)}, box(), 100),
                    symbol("S", {pin("a", 9, 0)}, box(), 101)},
                   {{"E_SYM_008", "duplicate custom symbol name 'S'", 101}},
                   {"S"}},
        SymbolCase{"symbol_with_an_error_does_not_block_its_name",
                   {symbol("S", {pin("p", 0.5, 0, Right, {}, 1)}, box(), 100),
                    symbol("S", {pin("a", 9, 0, Left, {}, 2)}, box(), 101),
                    symbol("S", {pin("a", 0, 0)}, box(), 102)},
                   {{"E_SYM_003",
                     "pin 'p' stub endpoint (1.5, 0) is not on integer grid (position + direction "
                     "\xC3\x97 pin_length)",
                     1},
                    {"W_SYM_001", "pin 'a' at (9, 0) lies outside the drawing bounding box in symbol 'S'",
                     2, severity_warning},
                    {"E_SYM_008", "duplicate custom symbol name 'S'", 102}},
                   {"S"}},
        SymbolCase{"non_finite_pins",
                   {symbol("S", {pin("a", NAN, 0, Left, {}, 1), pin("b", NAN, 0, Left, {}, 2)}, box())},
                   {{"E_SYM_003",
                     "pin 'a' stub endpoint (NaN, 0) is not on integer grid (position + direction "
                     "\xC3\x97 pin_length)",
                     1},
                    {"E_SYM_003",
                     "pin 'b' stub endpoint (NaN, 0) is not on integer grid (position + direction "
                     "\xC3\x97 pin_length)",
                     2}},
                   {}}),
    [](const testing::TestParamInfo<SymbolCase>& info) { return info.param.name; });

// The accepted copy keeps the explicit false. The pin built by pin() with that field unset comes
// out as true.
TEST(CustomSymbolChecks, AcceptedSymbolCopiesPinsDrawingAndAnchor) {
  SymbolDef def = symbol("S", {pin("a", 0, 0, Up, 2.0)}, box());
  def.pins[0].show_label = false;
  def.pins.push_back(pin("b", 1, 0, Down));
  def.label_anchor = LabelAnchor{0, -6, TextAnchor::Right};
  CustomSymbolCheck result = check_custom_symbols({def});
  ASSERT_EQ(result.accepted.size(), 1u);
  EXPECT_EQ(result.accepted[0],
            (CustomSymbol{"S",
                          {{"a", 0, 0, Up, 2.0, false}, {"b", 1, 0, Down, std::nullopt, true}},
                          box(),
                          LabelAnchor{0, -6, TextAnchor::Right}}));
}

// The line from (0, 0) to (0, 50000) bounds every pin, so no outside warning appears. The extra
// last pin "p0" at (0, 500) repeats both p500's position and p0's name, which gives exactly two
// findings: position first, then name.
TEST(CustomSymbolChecks, ManyPinsOnOneColumnStayFast) {
  // Every pin shares x; a pairwise test would make over 10^9 comparisons.
  std::vector<SymbolPinDef> pins;
  for (int i = 0; i < 50000; ++i) pins.push_back(pin("p" + std::to_string(i), 0, i, Left));
  pins.push_back(pin("p0", 0, 500, Left));
  CustomSymbolCheck result = check_custom_symbols(
      {symbol("S", std::move(pins), {{D::Line{{0, 0}, {0, 50000}}}})});
  ASSERT_EQ(result.diagnostics.size(), 2u);
  EXPECT_EQ(result.diagnostics[0].message, "duplicate pin position (0, 500) in symbol 'S'");
  EXPECT_EQ(result.diagnostics[1].message, "duplicate pin name 'p0' in symbol 'S'");
}

struct BoundsCase {
  std::string name;
  std::vector<DrawCommand> draw;
  DrawingBounds expected;
};

void PrintTo(const BoundsCase& c, std::ostream* os) { *os << c.name; }

class DrawingBoundsTest : public testing::TestWithParam<BoundsCase> {};

// A tolerance is needed because arc extremes come from trigonometry, e.g. 2·cos 135° =
// -1.4142135623730951.
TEST_P(DrawingBoundsTest, Box) {
  const BoundsCase& c = GetParam();
  DrawingBounds got = drawing_bounds(c.draw);
  constexpr double eps = 1e-12;
  EXPECT_NEAR(got.min_x, c.expected.min_x, eps);
  EXPECT_NEAR(got.min_y, c.expected.min_y, eps);
  EXPECT_NEAR(got.max_x, c.expected.max_x, eps);
  EXPECT_NEAR(got.max_y, c.expected.max_y, eps);
}

// A NaN coordinate is dropped on its own axis: Line{(NaN, 2), (1, NaN)} yields the single point
// (1, 2). A negative width reaches left, so x=1 with w=-3 spans -2..1, and the 10.0 does not widen
// the box. Text of size 2 at (1, 1) spans 0..2 on both axes even with a Left anchor. Angles are in
// degrees and y grows toward 90°. An arc from 300° with a 120° sweep ends at 60° and passes 0°,
// giving x 0.5..1. A zero sweep leaves the single point at 45°.
INSTANTIATE_TEST_SUITE_P(
    Commands, DrawingBoundsTest,
    testing::Values(
        BoundsCase{"nothing_is_the_origin", {}, {0, 0, 0, 0}},
        BoundsCase{"only_nan_points_is_the_origin", {{D::Line{{NAN, NAN}, {NAN, NAN}}}}, {0, 0, 0, 0}},
        BoundsCase{"nan_operand_ignored", {{D::Line{{NAN, 2}, {1, NAN}}}}, {1, 2, 1, 2}},
        BoundsCase{"line", {{D::Line{{3, -1}, {-2, 4}}}}, {-2, -1, 3, 4}},
        BoundsCase{"rect_without_stroke", {{D::Rect{{1, 1}, -3, 2, 10.0}}}, {-2, 1, 1, 3}},
        BoundsCase{"circle", {{D::Circle{{1, 1}, 2, true}}}, {-1, -1, 3, 3}},
        BoundsCase{"polyline_and_polygon",
                   {{D::Polyline{{{0, 0}, {5, -1}}}}, {D::FilledPolygon{{{-2, 7}}}}},
                   {-2, -1, 5, 7}},
        BoundsCase{"text_around_its_anchor", {{D::Text{"x", {1, 1}, 2, TextAnchor::Left}}}, {0, 0, 2, 2}},
        BoundsCase{"arc_half_turn_passes_90_only", {{D::Arc{{0, 0}, 1, 0, 180}}}, {-1, 0, 1, 1}},
        BoundsCase{"arc_negative_half_turn_passes_270", {{D::Arc{{0, 0}, 1, 0, -180}}}, {-1, -1, 1, 0}},
        BoundsCase{"arc_start_angle_not_counted_twice", {{D::Arc{{0, 0}, 2, 90, 45}}}, {-1.4142135623730951, 1.4142135623730951, 0, 2}},
        BoundsCase{"arc_wraps_past_360", {{D::Arc{{0, 0}, 1, 300, 120}}}, {0.5, -0.8660254037844386, 1, 0.8660254037844386}},
        BoundsCase{"arc_zero_sweep_is_two_points", {{D::Arc{{0, 0}, 1, 45, 0}}}, {0.7071067811865476, 0.7071067811865476, 0.7071067811865476, 0.7071067811865476}},
        BoundsCase{"arc_full_turn", {{D::Arc{{1, 1}, 1, 0, 360}}}, {0, 0, 2, 2}}),
    [](const testing::TestParamInfo<BoundsCase>& info) { return info.param.name; });

// Shortest round-trip text without an exponent: 1e21 is written with all of its digits. Infinities
// print as "inf" and "-inf", and NaN of either sign prints as "NaN".
TEST(MessageNumber, ShortestTextWithoutExponent) {
  const std::vector<std::pair<double, std::string>> cases = {
      {2.0, "2"},
      {0.5, "0.5"},
      {-1.5, "-1.5"},
      {0.1 + 0.2, "0.30000000000000004"},
      {1e-10, "0.0000000001"},
      {1e21, "1000000000000000000000"},
      {123456789.125, "123456789.125"},
      {std::numeric_limits<double>::infinity(), "inf"},
      {-std::numeric_limits<double>::infinity(), "-inf"},
      {std::nan(""), "NaN"},
      {-std::nan(""), "NaN"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(format_message_number(value), text);
}

}  // namespace
}  // namespace vorn
