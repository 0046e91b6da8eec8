// The small readers of module lowering: drc-ignore comments, inline style values and placement
// keywords.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/drc_ignore.hpp"
#include "model/inline_style.hpp"
#include "model/placement.hpp"

// After the project headers: <signal.h>, pulled in by gtest, defines a macro `si_value`.
#include <gtest/gtest.h>

namespace vorn {
namespace {

using Codes = std::vector<std::string>;

// Only the line of the span matters to the scanner; the offsets stay zero.
Span on_line(std::uint32_t line) {
  return Span{0, 0, line, 1};
}

TEST(DrcIgnore, CommentOnTheLineOrDirectlyAbove) {
  struct Case {
    std::string_view text;
    std::uint32_t line;
    Codes codes;
  } cases[] = {
      {"U1: R // drc-ignore: drc-e001 , w005,", 1, {"DRC-E001", "W005"}},
      {"  \t// drc-ignore: DRC-W004 \nU1: R // drc-ignore:", 2, {"DRC-W004"}},
      {"// drc-ignore: a\nU1: R // drc-ignore: b", 2, {"B"}},  // the own line wins
      {"// drc-ignore: a\nU1: R // drc-ignore: , ,", 2, {"A"}},
      {"// drc-ignore:\nU1: R // drc-ignore: ,", 2, {}},
      {"x // drc-ignore: a\nU1: R", 2, {}},  // other text before the marker above
      {"// drc-ignore: a\n\nU1: R", 3, {}},  // only the line directly above
      {"U1: R // drc-ignore: a // drc-ignore: b", 1, {"A // DRC-IGNORE: B"}},
      {"// drc-ignore: x, X,, x", 2, {"X", "X", "X"}},  // line 2 does not exist; line 1 does
      {"// drc-ignore: x\n", 2, {"X"}},                 // no line after a final line feed
      {"U1: R\n// drc-ignore: x", 1, {}},
      {"// drc-ignore: straße, ǆ", 2, {"STRASSE", "Ǆ"}},
      {"// drc-ignore: a\r\nU1: R\r\n", 2, {"A"}},
      {"U1: R // drc-ignore: a, b\r\n", 1, {"A", "B"}},
      {"U1: R // drc-ignore:a\r", 1, {"A"}},  // a final "\r" without "\n" stays, then is trimmed
      {"//drc-ignore: a\nU1", 2, {}},
      {"// drc-ignore: a\nU1", 0, {}},
      {"", 1, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(scan_drc_ignore(c.text, on_line(c.line)), c.codes) << c.text << " @" << c.line;
  }
}

TEST(DrcIgnore, ScannerAnswersInAnyOrder) {
  const std::string text =
      "module M {\n"                 // 1
      "  // drc-ignore: e1\n"        // 2
      "  U1: R\n"                    // 3
      "  U2: R // drc-ignore: e2\n"  // 4
      "  U3: R\n"                    // 5
      "}\n";
  const Span module_span{0, text.size(), 1, 1};
  const Span after_start{text.find("U2"), text.size(), 4, 3};
  for (const std::optional<Span>& start : {std::optional<Span>{}, std::optional<Span>{module_span},
                                           std::optional<Span>{after_start}}) {
    DrcIgnoreScanner scanner(text, start);
    for (std::uint32_t line : {3u, 4u, 5u, 3u, 9u, 1u, 4u}) {
      EXPECT_EQ(scanner.scan(on_line(line)), scan_drc_ignore(text, on_line(line))) << line;
    }
  }
  EXPECT_EQ(scan_drc_ignore(text, on_line(3)), Codes{"E1"});
  EXPECT_EQ(scan_drc_ignore(text, on_line(5)), Codes{});
}

// Wraps one alternative so that the table rows below stay short.
template <typename Alternative>
std::optional<StyleValue> value(Alternative v) {
  return StyleValue{std::move(v)};
}

// Colours take six or eight hex digits, and the pairs are packed in reverse order: "#102030" gives
// 0xff302010, with ff filled in when alpha is missing. A number with "mm" must be written without
// a blank before the unit, and plain numbers take no exponent. Integers that overflow give
// nothing. Strings keep their escapes as written, and true and false are recognised only in lower
// case. Keywords start with a letter or underscore and may contain blanks or punctuation.
TEST(InlineStyle, ClassifyStyleValue) {
  struct Case {
    std::string_view text;
    std::optional<StyleValue> expected;
  } cases[] = {
      {"#ff000080", value(StyleValue::Color{0x800000ffu})},
      {"#102030", value(StyleValue::Color{0xff302010u})},
      {"  #A0b0C0\t", value(StyleValue::Color{0xffc0b0a0u})},
      {"#fff", std::nullopt},
      {"#ff00zz", std::nullopt},
      {"#ff0000808", std::nullopt},
      {"1.5mm", value(StyleValue::Number{1.5})},
      {"-2mm", value(StyleValue::Number{-2.0})},
      {"1.5 mm", std::nullopt},
      {"mm", std::nullopt},
      {"(1, 2)", value(StyleValue::Tuple{1.0, 2.0})},
      {"( -1.5 ,2e1 )", value(StyleValue::Tuple{-1.5, 20.0})},
      {"(1, 2, 3)", std::nullopt},
      {"(1)", std::nullopt},
      {"(a, 2)", std::nullopt},
      {"\"a\"", value(StyleValue::String{"a"})},
      {"\"a\\n b\"", value(StyleValue::String{"a\\n b"})},
      {"\"\"", value(StyleValue::String{""})},
      {"\"", std::nullopt},
      {"true", value(StyleValue::Bool{true})},
      {"false", value(StyleValue::Bool{false})},
      {"True", value(StyleValue::Keyword{"True"})},
      {"42", value(StyleValue::Int{42})},
      {"-7", value(StyleValue::Int{-7})},
      {"+7", value(StyleValue::Int{7})},
      {"99999999999999999999", std::nullopt},
      {"4.2", value(StyleValue::Number{4.2})},
      {".5", value(StyleValue::Number{0.5})},
      {"1.2.3", std::nullopt},
      {"a.b", std::nullopt},
      {"1e5", std::nullopt},
      {"bold", value(StyleValue::Keyword{"bold"})},
      {"dash-dot", value(StyleValue::Keyword{"dash-dot"})},
      {"_x y!", value(StyleValue::Keyword{"_x y!"})},
      {"-x", std::nullopt},
      {"é", std::nullopt},
      {"", std::nullopt},
      {" \u3000 ", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(classify_style_value(c.text), c.expected) << c.text;
}

TEST(InlineStyle, CollectDropsUnclassifiedEntries) {
  const std::vector<InlineStyleDecl> entries = {
      {"color", "#ff0000", {}}, {"width", "1.5 mm", {}}, {"dash", "x", {}}};
  // Entries whose value does not classify are dropped, here "1.5 mm"; the rest keep their key and
  // their order.
  EXPECT_EQ(collect_inline_style(entries),
            (std::vector<StyleDeclaration>{{"color", StyleValue{StyleValue::Color{0xff0000ffu}}},
                                           {"dash", StyleValue{StyleValue::Keyword{"x"}}}}));
}

// Degrees that are not a multiple of 90 give Deg0, and 360 wraps to Deg0. Mirror text that is
// present but unknown, including a different letter case, gives None rather than Absent. The lock
// loop casts 0 to 4, so the five names must match the enum's first five values in order, while any
// unknown name gives Absent. lower_placement keeps the target and both offsets and takes the
// rotation and mirror from its arguments.
TEST(Placement, KeywordReaders) {
  EXPECT_EQ(rotation_from_degrees(std::nullopt), Rotation::Absent);
  EXPECT_EQ(rotation_from_degrees(0), Rotation::Deg0);
  EXPECT_EQ(rotation_from_degrees(45), Rotation::Deg0);
  EXPECT_EQ(rotation_from_degrees(90), Rotation::Deg90);
  EXPECT_EQ(rotation_from_degrees(180), Rotation::Deg180);
  EXPECT_EQ(rotation_from_degrees(270), Rotation::Deg270);
  EXPECT_EQ(rotation_from_degrees(360), Rotation::Deg0);

  EXPECT_EQ(parse_mirror_mode(std::nullopt), MirrorMode::Absent);
  EXPECT_EQ(parse_mirror_mode("horizontal"), MirrorMode::Horizontal);
  EXPECT_EQ(parse_mirror_mode("vertical"), MirrorMode::Vertical);
  EXPECT_EQ(parse_mirror_mode("both"), MirrorMode::Both);
  EXPECT_EQ(parse_mirror_mode("Both"), MirrorMode::None);
  EXPECT_EQ(parse_mirror_mode(""), MirrorMode::None);

  const char* locks[] = {"unlocked", "group_locked", "layout_locked", "route_locked",
                         "full_locked"};
  for (std::uint8_t i = 0; i < 5; ++i)
    EXPECT_EQ(parse_lock_level(locks[i]), static_cast<LockLevel>(i));
  EXPECT_EQ(parse_lock_level("locked"), LockLevel::Absent);
  EXPECT_EQ(parse_lock_level(std::nullopt), LockLevel::Absent);

  const Placement pin{PlaceTarget{PlaceTarget::Pin{"U1", "A"}}, "top", -3, 4};
  EXPECT_EQ(lower_placement(pin, Rotation::Deg90, MirrorMode::Both),
            (IrPlacement{PlaceTarget{PlaceTarget::Pin{"U1", "A"}}, -3, 4, Rotation::Deg90,
                         MirrorMode::Both, "top"}));
}

}  // namespace
}  // namespace vorn
