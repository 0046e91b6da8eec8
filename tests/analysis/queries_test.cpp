// Completion, hover and references at cursors marked in small documents: what the line before
// the cursor asks for, and where a cursor off its line stands.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/analysis.hpp"
#include "analysis/completion.hpp"
#include "analysis/hover.hpp"
#include "analysis/references.hpp"
#include "marked_text.hpp"
#include "memory_file_system.hpp"

namespace vorn {
namespace {

using Place = Cursor::Place;

constexpr std::string_view parts = R"(# vorn-version: 0.6.0
part OpAmp {
    pins {
        inp: input @3
        out: output @1
    }
    symbol: op_amp
}

module Cell {
}
)";

// The snapshot of `parts` followed by `marked`, and the cursor at its "$0".
struct Marked {
  std::shared_ptr<const DocumentState> state;
  Cursor cursor;
};

Marked analyze_marked(std::string_view marked, Place place = Place::OnLine) {
  const test::MarkedText source = test::unmark(std::string(parts) + std::string(marked));
  test::MemoryWorkspace memory;
  Analysis analysis = analyze("untitled:doc.vorn", std::string(source.text), memory.workspace);
  EXPECT_NE(analysis.state, nullptr);
  return {std::move(analysis.state), Cursor{source.cursor, place}};
}

std::vector<std::string> labels(const std::vector<CompletionItem>& items) {
  std::vector<std::string> out;
  for (const CompletionItem& item : items) out.push_back(item.label);
  return out;
}

// Module M with one instance line.
std::string instance_line(std::string_view line) {
  return "module M {\n  instances {\n    " + std::string(line) + "\n  }\n}\n";
}

TEST(CompletionAtCursor, ThePrefixBeforeTheCursorDecides) {
  const std::vector<std::string> pins{"inp", "out"};
  const std::vector<std::string> all{"all", "[inp, out]"};
  const std::vector<std::string> flags{"true", "false"};
  const struct {
    std::string_view line;
    Place place;
    std::vector<std::string> labels;  // empty: the 38 default items
  } cases[] = {
      {"U1: OpAmp nc: [$0inp, out]", Place::OnLine, pins},
      {"U1: OpAmp nc: [inp, $0out]", Place::OnLine, pins},
      {"U1: OpAmp nc: [inp, out]$0", Place::OnLine, {}},
      {"U1: OpAmp nc: $0[inp]", Place::OnLine, all},
      {"U1: OpAmp n$0c: [inp]", Place::OnLine, {}},
      {"U1: OpAmp show_pin_labels: $0true", Place::OnLine, flags},
      {"U1: OpAmp show_pin_labels: true nc: $0[inp]", Place::OnLine, all},
      // Past its line's end the cursor reads the whole line.
      {"U1: OpAmp show_pin_labels: true$0", Place::PastLineEnd, flags},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const Marked marked = analyze_marked(instance_line(c.line), c.place);
    const std::vector<std::string> found = labels(completion_items(*marked.state, marked.cursor));
    if (c.labels.empty()) {
      EXPECT_EQ(found.size(), 38U);
    } else {
      EXPECT_EQ(found, c.labels);
    }
  }
  // Past the last line only the default items, whatever the last line holds.
  const Marked past = analyze_marked(instance_line("U1: OpAmp show_pin_labels: true") + "$0",
                                     Place::PastLastLine);
  const std::vector<std::string> defaults = labels(completion_items(*past.state, past.cursor));
  ASSERT_EQ(defaults.size(), 38U);
  EXPECT_EQ(defaults.front(), "part");
  EXPECT_EQ(std::vector<std::string>(defaults.begin() + 35, defaults.end()),
            (std::vector<std::string>{"OpAmp", "Cell", "M"}));
}

TEST(HoverAndReferencesAtCursor, TheWordUnderTheCursor) {
  const std::string_view uses = "module Top {\n  instances {\n    A: Cell\n    B: Cell\n  }\n}\n";
  {
    const Marked at = analyze_marked(std::string(uses) + "// Ce$0ll\n");
    EXPECT_EQ(hover_text(*at.state, at.cursor), "### module `Cell`\n\n");
    const std::optional<std::vector<Span>> spans = module_references(*at.state, at.cursor);
    ASSERT_TRUE(spans.has_value());
    ASSERT_EQ(spans->size(), 2U);
    EXPECT_EQ(at.state->text.substr((*spans)[0].start, 7), "A: Cell");
    EXPECT_EQ(at.state->text.substr((*spans)[1].start, 7), "B: Cell");
  }
  // Right after a word the character before the cursor is probed; past the line's end nothing.
  for (const Place place : {Place::OnLine, Place::PastLineEnd}) {
    const Marked at = analyze_marked(std::string(uses) + "// input$0\n", place);
    EXPECT_EQ(hover_text(*at.state, at.cursor),
              place == Place::OnLine ? std::optional<std::string>("**input** - Signal input pin, must be driven")
                                     : std::nullopt);
  }
  // A word that names no module has no references, an unused module an empty list.
  const Marked part = analyze_marked(std::string(uses) + "// OpA$0mp\n");
  EXPECT_EQ(module_references(*part.state, part.cursor), std::nullopt);
  const Marked top = analyze_marked(std::string(uses) + "// $0Top\n");
  EXPECT_EQ(module_references(*top.state, top.cursor), std::vector<Span>{});
}

}  // namespace
}  // namespace vorn
