// Custom symbol definitions: pins, drawing commands and the label anchor.
#include <gtest/gtest.h>

#include <string>

#include "grammar/grammar.hpp"
#include "tree_text.hpp"

namespace vorn::test {
namespace {

// A symbol whose pin block holds `pin` on its own line.
std::string with_pin(const std::string& pin) {
  // Places `pin` on the third line after eight spaces of indent, inside a pins block, and follows
  // it with an empty draw block so the symbol is complete. As a result, an error column inside
  // `pin` is nine more than the offset within `pin` (eight spaces plus one for counting from 1).
  return "symbol s {\n    pins {\n        " + pin + "\n    }\n    draw {}\n}\n";
}

// A symbol whose draw block holds `command` on its own line.
std::string with_command(const std::string& command) {
  // Places `command` on the fourth line, after eight spaces of indent, in the draw block that
  // follows an empty pins block.
  return "symbol s {\n    pins {}\n    draw {\n        " + command + "\n    }\n}\n";
}

// A symbol with empty pin and draw blocks followed by `tail` lines.
std::string with_tail(const std::string& tail) {
  // Appends `tail` after both required blocks and before the symbol's closing brace. `tail` must
  // bring its own indent and line end, as the label anchor cases do.
  return "symbol s {\n    pins {}\n    draw {}\n" + tail + "}\n";
}

// Parses the fixture holding every drawing command and checks the whole tree in bare form. It then
// checks the span of the symbol and the matched text of chosen nodes.
TEST(DeclSymbols, FixtureWithEveryCommand) {
  const std::string text = read_fixture("decl/custom_symbol.vorn");
  auto result = GrammarParser::parse(Rule::file, text);
  // On failure the formatted syntax error is printed, so a broken fixture shows where parsing
  // stopped.
  ASSERT_TRUE(std::holds_alternative<ParseTree>(result))
      << format_syntax_error(std::get<SyntaxError>(result));
  const ParseTree& tree = std::get<ParseTree>(result);

  // `pin` opens a sym_pin_def but leaves it unclosed, so each use below appends that pin's options
  // and then the closing parenthesis. `cmd` wraps one command in its draw_command node.
  const std::string pt = "point(number number)";
  const std::string pin = "sym_pin_def(identifier " + pt + " pin_direction";
  auto cmd = [](const std::string& inner) { return "draw_command(" + inner + ")"; };
  // Traced through the pins: the first has a length and a label flag, the second neither, the
  // third a label flag, the fourth a length and the fifth neither. The final two parentheses close
  // the fifth pin and the pins block. Two doc comments come before the name, and the label anchor
  // comes last, after the draw block.
  EXPECT_EQ(tree_text(tree, NodeStyle::Bare),
            "file(symbol_def(doc_comment doc_comment sym_name sym_pins_block(" + pin +
                " sym_pin_length(number) sym_pin_show_label(bool_literal)) " + pin + ") " + pin +
                " sym_pin_show_label(bool_literal)) " + pin + " sym_pin_length(number)) " + pin +
                ")) sym_draw_block(" + cmd("draw_line(" + pt + " " + pt + ")") + " " +
                cmd("draw_rect(" + pt + " number number number)") + " " +
                cmd("draw_rect(" + pt + " number number)") + " " +
                cmd("draw_circle(" + pt + " number draw_circle_filled)") + " " +
                cmd("draw_circle(" + pt + " number)") + " " +
                cmd("draw_arc(" + pt + " number number number)") + " " +
                cmd("draw_polyline(" + repeat(pt, 2) + ")") + " " +
                cmd("draw_polyline(" + repeat(pt, 3) + ")") + " " +
                cmd("draw_filled_polygon(" + repeat(pt, 3) + ")") + " " +
                cmd("draw_filled_polygon(" + repeat(pt, 4) + ")") + " " +
                cmd("draw_text(string_literal " + pt + " number text_anchor_kw)") + " " +
                cmd("draw_text(string_literal " + pt + " number text_anchor_kw)") +
                ") sym_label_anchor(" + pt + " text_anchor_kw)) EOI)");

  // The symbol node is looked up by rule so its byte span can be compared with positions in the
  // fixture text.
  auto symbol = find_node(tree, Rule::symbol_def);
  ASSERT_TRUE(symbol);
  // The symbol's span begins at its first doc comment, not at the symbol keyword, and ends one
  // byte before the end of the text.
  EXPECT_EQ(symbol->start(), text.find("/// Op-amp"));
  EXPECT_EQ(symbol->end(), text.size() - 1);

  // Renders the nth node of `rule`, with its matched text, from the fixture text parsed from
  // Rule::file.
  auto node = [&](Rule rule, std::size_t nth) { return render_node(Rule::file, text, rule, nth); };
  EXPECT_EQ(node(Rule::sym_name, 0), "sym_name'opamp_tri'");
  EXPECT_EQ(node(Rule::sym_pin_def, 0),
            "sym_pin_def'inp: (-10, 5) direction: left pin_length: 2.54 show_label: "
            "true'(identifier'inp' "
            "point'(-10, 5)'(number'-10' number'5') pin_direction'left' "
            "sym_pin_length'pin_length: 2.54'(number'2.54') sym_pin_show_label'show_label: "
            "true'(bool_literal'true'))");
  // A pin with no options keeps whatever follows its direction on the line, here two spaces and a
  // comment. The next pin ends at its label flag.
  EXPECT_EQ(node(Rule::sym_pin_def, 1),
            "sym_pin_def'inm: (-10, -5) direction: left  // inverting'(identifier'inm' "
            "point'(-10, -5)'(number'-10' number'-5') pin_direction'left')");
  // Spaces before the colon are allowed after direction and after show_label alike.
  EXPECT_EQ(node(Rule::sym_pin_def, 2),
            "sym_pin_def'out: (10, 0) direction : right show_label : false'(identifier'out' "
            "point'(10, 0)'(number'10' number'0') pin_direction'right' "
            "sym_pin_show_label'show_label : false'(bool_literal'false'))");
  EXPECT_EQ(node(Rule::sym_pin_def, 3),
            "sym_pin_def'vcc: (0, 10) direction: up pin_length : 5'(identifier'vcc' "
            "point'(0, 10)'(number'0' number'10') pin_direction'up' sym_pin_length'pin_length : "
            "5'(number'5'))");
  // The fifth point keeps its inner spaces in its own text, while its numbers hold only sign and
  // digits.
  EXPECT_EQ(node(Rule::point, 4), "point'( 0 , -10 )'(number'0' number'-10')");
  // The second rectangle has no stroke width, so its text runs on over the trailing comment.
  EXPECT_EQ(node(Rule::draw_rect, 1),
            "draw_rect'rect (0, 0) width 1 height 1  // thin'(point'(0, 0)'(number'0' number'0') "
            "number'1' number'1')");
  EXPECT_EQ(node(Rule::draw_circle, 0),
            "draw_circle'circle center (0, 0) radius 2.5 filled'(point'(0, 0)'(number'0' "
            "number'0') number'2.5' "
            "draw_circle_filled'filled')");
  // Points may follow one another with no space between them.
  EXPECT_EQ(node(Rule::draw_polyline, 1),
            "draw_polyline'polyline (0, 0)(1, 1)(2, 0)'(point'(0, 0)'(number'0' number'0') "
            "point'(1, 1)'(number'1' number'1') point'(2, 0)'(number'2' number'0'))");
  // A text command holds four children: its string, its position, its size and its anchor word.
  EXPECT_EQ(node(Rule::draw_text, 0),
            "draw_text'text \"+\" at (-6, 5) size 1.27 anchor left'(string_literal'\"+\"' "
            "point'(-6, 5)'(number'-6' number'5') number'1.27' text_anchor_kw'left')");
  EXPECT_EQ(
      node(Rule::sym_label_anchor, 0),
      "sym_label_anchor'label_anchor: (0, 12) anchor: right'(point'(0, 12)'(number'0' number'12') "
      "text_anchor_kw'right')");
}

// Each case parses from Rule::file and renders the first node of its rule. The cases fix where
// each pin or command ends. One whose optional parts are all absent keeps its trailing spaces or
// comment. One that ends in an option, or in a point past the minimum count, stops at that last
// token.
TEST(DeclSymbols, Shapes) {
  // In "symbolx{pins{}draw{}}" the name is x, so the keyword needs no space after it. In the last
  // case, doc_comment[0..8] covers "/// doc" and its line feed. The name s starts at 15, after
  // eight bytes of comment and "symbol ". symbol_def ends at 36, before the final line feed of the
  // 37-byte text.
  expect_shapes(
      Rule::file,
      {
          {"empty blocks, no label anchor", "symbol s { pins {} draw {} }\n", Rule::symbol_def, 0,
           "symbol_def'symbol s { pins {} draw {} }'(sym_name's' sym_pins_block'pins {}' "
           "sym_draw_block'draw {}')"},
          {"keyword against the name", "symbolx{pins{}draw{}}\n", Rule::symbol_def, 0,
           "symbol_def'symbolx{pins{}draw{}}'(sym_name'x' sym_pins_block'pins{}' "
           "sym_draw_block'draw{}')"},
          {"last pin closed on its line keeps its spaces",
           "symbol s {\n    pins { a: (0, 0) direction: left  }\n"
           "    draw { line (0, 0) -> (1, 1) }\n}\n",
           Rule::symbol_def, 0,
           "symbol_def'symbol s {\\n    pins { a: (0, 0) direction: left  }\\n"
           "    draw { line (0, 0) -> (1, 1) }\\n}'(sym_name's' "
           "sym_pins_block'pins { a: (0, 0) direction: left  }'("
           "sym_pin_def'a: (0, 0) direction: left  '(identifier'a' point'(0, 0)'(number'0' "
           "number'0') "
           "pin_direction'left')) sym_draw_block'draw { line (0, 0) -> (1, 1) }'("
           "draw_command'line (0, 0) -> (1, 1)'(draw_line'line (0, 0) -> (1, 1)'("
           "point'(0, 0)'(number'0' number'0') point'(1, 1)'(number'1' number'1')))))"},
          {"pin without options keeps its trailing spaces",
           with_pin("a: (0, 0) direction: left   "), Rule::sym_pin_def, 0,
           "sym_pin_def'a: (0, 0) direction: left   '(identifier'a' point'(0, 0)'(number'0' "
           "number'0') "
           "pin_direction'left')"},
          {"pin with a length keeps its trailing spaces",
           with_pin("a: (0, 0) direction: down pin_length: 3   "), Rule::sym_pin_def, 0,
           "sym_pin_def'a: (0, 0) direction: down pin_length: 3   '(identifier'a' point'(0, "
           "0)'(number'0' number'0') "
           "pin_direction'down' sym_pin_length'pin_length: 3'(number'3'))"},
          {"pin with a label flag ends at the flag",
           with_pin("a: (0,0) direction: up show_label: true   "), Rule::sym_pin_def, 0,
           "sym_pin_def'a: (0,0) direction: up show_label: true'(identifier'a' "
           "point'(0,0)'(number'0' number'0') "
           "pin_direction'up' sym_pin_show_label'show_label: true'(bool_literal'true'))"},
          {"rectangle without stroke keeps its trailing spaces",
           with_command("rect (0, 0) width 2 height 3   "), Rule::draw_rect, 0,
           "draw_rect'rect (0, 0) width 2 height 3   '(point'(0, 0)'(number'0' number'0') "
           "number'2' number'3')"},
          {"rectangle with stroke",
           with_command("rect (0, 0) width 2 height 3 stroke_width 0.5   "), Rule::draw_rect, 0,
           "draw_rect'rect (0, 0) width 2 height 3 stroke_width 0.5'(point'(0, 0)'(number'0' "
           "number'0') "
           "number'2' number'3' number'0.5')"},
          {"open circle keeps its trailing spaces",
           with_command("circle center (0, 0) radius 2   "), Rule::draw_circle, 0,
           "draw_circle'circle center (0, 0) radius 2   '(point'(0, 0)'(number'0' number'0') "
           "number'2')"},
          {"filled circle", with_command("circle center (0, 0) radius 2 filled   "),
           Rule::draw_circle, 0,
           "draw_circle'circle center (0, 0) radius 2 filled'(point'(0, 0)'(number'0' number'0') "
           "number'2' "
           "draw_circle_filled'filled')"},
          {"two-point polyline keeps its trailing spaces",
           with_command("polyline (0, 0) (1, 1)   "), Rule::draw_polyline, 0,
           "draw_polyline'polyline (0, 0) (1, 1)   '(point'(0, 0)'(number'0' number'0') point'(1, "
           "1)'(number'1' number'1'))"},
          {"longer polyline ends at its last point",
           with_command("polyline (0, 0) (1, 1) (2, 2)   "), Rule::draw_polyline, 0,
           "draw_polyline'polyline (0, 0) (1, 1) (2, 2)'(point'(0, 0)'(number'0' number'0') "
           "point'(1, 1)'(number'1' number'1') point'(2, 2)'(number'2' number'2'))"},
          {"three-point polygon keeps its trailing comment",
           with_command("filled_polygon (0, 0) (1, 0) (1, 1)  // tri"), Rule::draw_filled_polygon,
           0,
           "draw_filled_polygon'filled_polygon (0, 0) (1, 0) (1, 1)  // tri'(point'(0, "
           "0)'(number'0' number'0') "
           "point'(1, 0)'(number'1' number'0') point'(1, 1)'(number'1' number'1'))"},
          {"four-point polygon ends at its last point",
           with_command("filled_polygon (0,0) (1,0) (1,1) (0,1)   "), Rule::draw_filled_polygon, 0,
           "draw_filled_polygon'filled_polygon (0,0) (1,0) (1,1) (0,1)'(point'(0,0)'(number'0' "
           "number'0') "
           "point'(1,0)'(number'1' number'0') point'(1,1)'(number'1' number'1') "
           "point'(0,1)'(number'0' number'1'))"},
          {"arc", with_command("arc center (0, 0) radius 3 start -45 sweep 90.5"), Rule::draw_arc,
           0,
           "draw_arc'arc center (0, 0) radius 3 start -45 sweep 90.5'(point'(0, 0)'(number'0' "
           "number'0') "
           "number'3' number'-45' number'90.5')"},
          {"line without spaces", with_command("line (0,0)->(1,1)"), Rule::draw_command, 0,
           "draw_command'line (0,0)->(1,1)'(draw_line'line (0,0)->(1,1)'(point'(0,0)'(number'0' "
           "number'0') "
           "point'(1,1)'(number'1' number'1')))"},
          {"label anchor with spaces before the colons",
           with_tail("    label_anchor : (1, 2) anchor : center\n"), Rule::sym_label_anchor, 0,
           "sym_label_anchor'label_anchor : (1, 2) anchor : center'(point'(1, 2)'(number'1' "
           "number'2') "
           "text_anchor_kw'center')"},
          {"doc comments start the symbol", "/// doc\nsymbol s { pins {} draw {} }\n",
           Rule::symbol_def, 0,
           "symbol_def[0..36](doc_comment[0..8] sym_name[15..16] sym_pins_block[19..26] "
           "sym_draw_block[27..34])",
           NodeStyle::Offsets},
      });
}

// Each case marks the failure position with ¦ and names the rules expected there. Order matters:
// the pins block comes before the draw block, the label anchor after it, and a pin's length before
// its label flag.
TEST(DeclSymbols, Failures) {
  // The options that may follow a pin's direction. Anything else on the same line, such as a
  // second pin or a comma, is reported as expecting one of these.
  const std::string after_pin = "sym_pin_length, sym_pin_show_label";
  // Short point lists fail asking for another point, since a polyline needs two and a polygon
  // three. A second command on the same line is refused. With the brace on the line after the
  // name, the symbol fails as a whole and the file expects its end, a use or a doc comment.
  expect_failures(
      Rule::file,
      {
          {"name that is no identifier", "symbol ¦1x {\n    pins {}\n    draw {}\n}\n", "sym_name"},
          {"missing pins block", "symbol s {\n    ¦draw {}\n}\n", "sym_pins_block"},
          {"missing draw block", "symbol s {\n    pins {}\n¦}\n", "sym_draw_block"},
          {"draw block before pins block", "symbol s {\n    ¦draw {}\n    pins {}\n}\n",
           "sym_pins_block"},
          {"label anchor before draw block",
           "symbol s {\n    pins {}\n    ¦label_anchor: (0, 0) anchor: left\n    draw {}\n}\n",
           "sym_draw_block"},
          {"label anchor without colon", with_tail("    ¦label_anchor (0, 0) anchor: left\n"),
           "sym_label_anchor"},
          {"label anchor without anchor", with_tail("    ¦label_anchor: (0, 0)\n"),
           "sym_label_anchor"},
          // The missing point is itself a failed rule attempt, further on than the keyword.
          {"label anchor without point", with_tail("    label_anchor: ¦anchor: left\n"), "point"},
          {"unknown anchor word", with_tail("    label_anchor: (0, 0) anchor: ¦top\n"),
           "text_anchor_kw"},
          {"misspelt direction keyword", with_pin("¦a: (0, 0) dir: left"), "sym_pin_def"},
          {"missing direction keyword", with_pin("¦a: (0, 0) left"), "sym_pin_def"},
          {"unknown direction", with_pin("a: (0, 0) direction: ¦north"), "pin_direction"},
          {"two pins on one line", with_pin("a: (0, 0) direction: left ¦b: (1, 1) direction: up"),
           after_pin},
          {"comma between pins", with_pin("a: (0, 0) direction: left¦, b: (1, 1) direction: up"),
           after_pin},
          {"length after label flag",
           with_pin("a: (0, 0) direction: left ¦show_label: true pin_length: 2"), "sym_pin_length"},
          {"unknown command", with_command("¦dot (0, 0)"), "draw_command"},
          {"height before width", with_command("¦rect (0, 0) height 1 width 2"), "draw_command"},
          {"arc without start", with_command("¦arc center (0, 0) radius 3 sweep 90"),
           "draw_command"},
          {"word as radius", with_command("circle center (0, 0) radius ¦big"), "number"},
          {"word as point", with_command("line (0, 0) -> ¦x"), "point"},
          {"unknown text anchor", with_command("text \"a\" at (0, 0) size 1 anchor ¦middle"),
           "text_anchor_kw"},
          {"polyline with one point", with_command("polyline (0, 0)¦"), "point"},
          {"polygon with two points", with_command("filled_polygon (0, 0) (1, 1)¦"), "point"},
          {"word after a radius", with_command("circle center (0, 0) radius 1 ¦solid"),
           "draw_circle_filled"},
          {"line after a circle on one line",
           with_command("circle center (0, 0) radius 1 ¦line (0, 0) -> (1, 1)"),
           "draw_circle_filled"},
          {"line after a polyline on one line",
           with_command("polyline (0, 0) (1, 1) ¦line (0, 0) -> (1, 1)"), "point"},
          {"line after a rectangle on one line",
           with_command("¦rect (0, 0) width 1 height 1 line (0, 0) -> (1, 1)"), "draw_line"},
          {"rectangle after a line on one line",
           "symbol s {\n    pins {}\n    ¦draw {\n        line (0, 0) -> (1, 1) rect (0, 0) width "
           "1 height 1\n"
           "    }\n}\n",
           "sym_draw_block"},
          {"point of one number", with_command("line ¦(0) -> (1, 1)"), "point"},
          {"point of three numbers", with_command("line ¦(0, 0, 0) -> (1, 1)"), "point"},
          {"brace on the next line", "part A {}\n¦symbol s\n{\n    pins {}\n    draw {}\n}\n",
           "EOI, use_stmt, doc_comment"},
          {"blank line after doc comment", "/// doc\n¦\nsymbol s { pins {} draw {} }\n",
           "doc_comment"},
      });
}

// The second pin starts at column 35, because eight spaces of indent and the 26 characters of "a:
// (0, 0) direction: left " come before it. The caret line pads the same 34 columns with spaces
// after its "  | " prefix.
TEST(DeclSymbols, StandardTextOfTwoPinsOnOneLine) {
  EXPECT_EQ(error_text(Rule::file, with_pin("a: (0, 0) direction: left b: (1, 1) direction: up")),
            " --> 3:35\n"
            "  |\n"
            "3 |         a: (0, 0) direction: left b: (1, 1) direction: up\n"
            "  | " +
                std::string(34, ' ') +
                "^---\n"
                "  |\n"
                "  = expected sym_pin_length or sym_pin_show_label");
}

}  // namespace
}  // namespace vorn::test
