// The notes step: block, instance and connection notes sharing one id set, their findings in
// order, and the note style.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/lower_module.hpp"
#include "model/lower_notes.hpp"
#include "model_support.hpp"

namespace vorn {
namespace {

using test::render;
using test::span_for;

// The ids keep the order of the notes.
std::vector<std::string> ids_of(const std::vector<IrNote>& notes) {
  std::vector<std::string> out;
  for (const IrNote& note : notes) out.push_back(note.id);
  return out;
}

// Instance indices are U1 0, U1 1, U2 2, U3 3, U3 4, T1 5. Connection indices run 0 to 3, and
// statement 1 has no note.
constexpr std::string_view notes_text =
    "module M {\n"
    "  instances {\n"
    "    U1: Res note: \"first\"\n"
    "    U1: Res note: \"again\"\n"         // a second U1 note: E_NOTE_005
    "    U2: Res note: \"inline\"\n"        // taken by the block note U2__inline: E_NOTE_005
    "    U3: Res note: \"two\"\n"           // edited to hold a line feed: E_NOTE_002
    "    U3: Res note: \"one\"\n"           // accepted: the id was not reserved
    "    T1: net GND\n"
    "  }\n"
    "  nets {\n"
    "    GND: ground\n"
    "  }\n"
    "  connections {\n"
    "    U1.a -> U2.a note: \"c0\"\n"
    "    U1.b -> U2.b\n"
    "    U1.c -> U2.c note: \"c2\"\n"
    "    U1.d -> U2.d note: \"c3\"\n"  // edited to hold a line feed: E_NOTE_002
    "  }\n"
    "  notes {\n"
    "    n1: note \"a\"\n"
    "    n1: note \"b\"\n"
    "    n1: note \"c\"\n"
    "    n2: note \"p\" place: X9(1, 2)\n"
    "    n2: note \"q\"\n"
    "    n3: note \"t\" place: T1.a(0, 0)\n"
    "    n4: note [\n      line one\n      line two\n    ] place: U1(4, -5) rot: 90 lock: route_locked\n"
    "      visible: false style { fill: red; }\n"
    "    U2__inline: note \"block\"\n"
    "    __conn_0: note \"z\"\n"
    "    n5: note \"abs\" place: (5, 5) rot: 0\n"
    "  }\n"
    "}\n";

TEST(LowerNotes, SharedIdsAndFindingsInOrder) {
  ModuleDef module = test::module_of(notes_text);
  // Instance 3 is the first U3; the grammar cannot write a line feed into an inline note.
  module.instances[3].note = "two\nlines";
  module.connections[3].note = "c\n3";
  LoweringBudget budget;
  // Empty arguments stand for no other modules or settings, and the budget is fresh.
  auto [lowered, diagnostics] = lower_module(module, {}, {}, {}, budget);

  // Block notes come first in source order, then instance notes, then connection notes. The first
  // n2 is dropped for its unknown target. U3's rejected first note leaves U3__inline free for the
  // second. The block note __conn_0 and the note of connection 0 both appear, with no finding.
  EXPECT_EQ(ids_of(lowered.notes), (std::vector<std::string>{"n1", "n3", "n4", "U2__inline", "__conn_0", "n5",
                                                             "U1__inline", "U3__inline", "__conn_0", "__conn_2"}));
  const std::string e002 =
      "` must be single-line; use a block-form `notes { <id>: note [\"line1\", \"line2\"] }` list for multi-line "
      "bodies";
  // Findings follow the same order as the notes, so block findings come before inline ones even
  // when the inline ones sit on earlier lines.
  EXPECT_EQ(render(diagnostics),
            (std::vector<std::string>{
                "E_NOTE_004|duplicate note id `n1` in `notes {}`|21:5",
                "E_NOTE_004|duplicate note id `n1` in `notes {}`|22:5",
                "E_NOTE_003|note `n2` placement references unknown instance `X9`|23:5",
                "E_NOTE_004|duplicate note id `n2` in `notes {}`|24:5",  // a dropped note keeps its id
                "E_NOTE_005|duplicate inline note on instance `U1`|4:5",
                "E_NOTE_005|duplicate inline note on instance `U2`|5:5",
                "E_NOTE_002|inline note on `U3__inline" + e002 + "|6:5",
                "E_NOTE_002|inline note on `__conn_3" + e002 + "|17:5",
            }));

  const IrNote& n4 = lowered.notes[2];
  // The bracketed lines are joined with a line feed, and their indentation is removed.
  EXPECT_EQ(n4.text, "line one\nline two");
  EXPECT_EQ(n4.origin, NoteOrigin{NoteOrigin::Block{}});
  ASSERT_TRUE(n4.placement);
  // The note placement has no anchor and no mirror.
  EXPECT_EQ(*n4.placement, (IrPlacement{PlaceTarget{PlaceTarget::Instance{"U1"}}, 4, -5, Rotation::Deg90,
                                        MirrorMode::Absent, std::nullopt}));
  EXPECT_FALSE(n4.visible);
  EXPECT_EQ(n4.lock, LockLevel::RouteLocked);
  // NoteStyle fields are font size, fill, stroke, font weight, font style, background and text
  // alignment, in that order.
  EXPECT_EQ(n4.style, (NoteStyle{std::nullopt, "red", {}, {}, {}, {}, {}}));
  // Because the note spans two source lines, its span ends after the line feed of the second line.
  EXPECT_EQ(n4.span, span_for(notes_text, "n4: note [\n      line one\n      line two\n    ] place: U1(4, -5) rot: 90 "
                                          "lock: route_locked\n      visible: false style { fill: red; }\n"));

  // Without visible, lock or style, the note is visible, has LockLevel::Absent and has no style.
  const IrNote& n5 = lowered.notes[5];
  EXPECT_EQ(n5.placement->rotation, Rotation::Deg0);
  EXPECT_TRUE(n5.visible);
  EXPECT_EQ(n5.lock, LockLevel::Absent);
  EXPECT_EQ(n5.style, std::nullopt);
  EXPECT_EQ(lowered.notes[0].placement, std::nullopt);

  const IrNote& u1 = lowered.notes[6];
  EXPECT_EQ(u1, (IrNote{"U1__inline", "first", NoteOrigin{NoteOrigin::Instance{"U1"}}, std::nullopt, true,
                        LockLevel::Absent, std::nullopt, module.instances[0].span}));
  const IrNote& c2 = lowered.notes[9];
  // The origin holds the index of the connection statement, counting statements that have no note.
  EXPECT_EQ(c2, (IrNote{"__conn_2", "c2", NoteOrigin{NoteOrigin::ConnectionStatement{2}}, std::nullopt, true,
                        LockLevel::Absent, std::nullopt, module.connections[2].span}));
}

TEST(LowerNotes, CheckInlineNote) {
  std::vector<SourceDiagnostic> diagnostics;
  const Span span{3, 9, 1, 4};
  // A lone carriage return and an empty body are both accepted without a finding. A carriage
  // return followed by a line feed is rejected.
  EXPECT_TRUE(check_inline_note("U1__inline", "a\rb", span, diagnostics));
  EXPECT_TRUE(check_inline_note("U1__inline", "", span, diagnostics));
  EXPECT_TRUE(diagnostics.empty());
  EXPECT_FALSE(check_inline_note("__conn_7", "a\r\nb", span, diagnostics));
  // A rejected note returns false and appends exactly one finding.
  ASSERT_EQ(diagnostics.size(), 1u);
  EXPECT_EQ(diagnostics[0].code, "E_NOTE_002");
  EXPECT_EQ(diagnostics[0].span, span);
  EXPECT_EQ(diagnostics[0].severity, 0);
  EXPECT_EQ(diagnostics[0].kind, FindingKind::Other);
}

NoteStyle sized(double font_size) {
  NoteStyle style;
  style.font_size = font_size;
  return style;
}

TEST(LowerNotes, Style) {
  using Decls = std::vector<std::pair<std::string, std::string>>;
  struct Case {
    std::string_view name;
    Decls decls;
    // An empty optional means no style at all. NoteStyle{} means there were declarations, but none
    // were recognized.
    std::optional<NoteStyle> style;
  } cases[] = {
      {"none", {}, std::nullopt},
      {"only unknown names", {{"colour", "red"}}, NoteStyle{}},
      {"font size in mm", {{"font_size", "12mm"}}, sized(12.0)},
      {"every trailing mm", {{"font_size", "12mmmm"}}, sized(12.0)},
      {"blank before mm", {{"font_size", "2.5 mm"}}, sized(2.5)},
      {"unreadable size keeps the earlier", {{"font_size", "3"}, {"font_size", "big"}}, sized(3.0)},
      {"texts lose their quotes",
       {{"fill", "\"red\""}, {"stroke", "\"\"blue"}, {"font_weight", "bold"}, {"font_style", "italic"},
        {"background", "#fff"}, {"text_align", "left"}},
       NoteStyle{std::nullopt, "red", "blue", "bold", "italic", "#fff", "left"}},
      {"later replaces", {{"fill", "red"}, {"fill", "green"}}, NoteStyle{std::nullopt, "green", {}, {}, {}, {}, {}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The module is built by hand, so no parsing or spans are involved.
    ModuleDef module;
    NoteDef note;
    note.id = "n";
    for (const auto& [name, value] : c.decls) note.style.push_back(InlineStyleDecl{name, value, {}});
    module.notes.push_back(note);
    std::vector<SourceDiagnostic> diagnostics;
    // The note has no place, so the empty second argument is never consulted.
    std::vector<IrNote> notes = lower_declared_notes(module, {}, diagnostics);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].style, c.style);
  }
}

}  // namespace
}  // namespace vorn
