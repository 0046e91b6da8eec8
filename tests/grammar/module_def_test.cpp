// Module declarations, notes and "visible:", module style rules and ports: node shapes and ends,
// syntax errors with their positions, expected lists and standard texts.
#include <gtest/gtest.h>

#include "module_support.hpp"

namespace vorn::test::module {
namespace {

// Each ShapeCase gives a label, the source, the rule to look up, a 0-based index among that rule's
// nodes and the expected tree, written as rule'text'(children). Quoted texts escape line breaks as
// \n, so the expected string shows exactly which trailing blanks, comments and line breaks a
// node's span takes.
TEST(ModuleDef, Shapes) {
  // The glued-keyword case shows "moduleM" still yielding M as the type name. The two-ports case
  // shows that the same block kind may appear twice in one module, each copy as its own
  // module_element.
  const ShapeCase cases[] = {
      {"empty module", "module M {}", Rule::module_def, 0, "module_def'module M {}'(type_name'M')"},
      {"braces on two lines", "module M {\n}\n", Rule::module_def, 0,
       "module_def'module M {\\n}'(type_name'M')"},
      {"indented doc lines", "  /// a\n  /// b\n  module M {}\n", Rule::module_def, 0,
       "module_def'/// a\\n  /// b\\n  module M {}'"
       "(doc_comment'/// a\\n' doc_comment'/// b\\n' type_name'M')"},
      {"keyword glued to the name", "moduleM {}", Rule::module_def, 0,
       "module_def'moduleM {}'(type_name'M')"},
      {"two blocks on one line, same kind twice", "module M {\n  ports {} ports {}\n}", Rule::module_def, 0,
       "module_def'module M {\\n  ports {} ports {}\\n}'(type_name'M' "
       "module_element'ports {}'(ports_block'ports {}') module_element'ports {}'(ports_block'ports {}'))"},
      {"element on the brace lines", "module M { notes {} }", Rule::module_def, 0,
       "module_def'module M { notes {} }'(type_name'M' module_element'notes {}'(notes_block'notes {}'))"},
  };
  run_shapes(cases);
}

// Each FailCase gives a label, a source with ¦ at the position where the error must be reported,
// and the comma-separated rule names that the error must list as expected there.
TEST(ModuleDef, Failures) {
  // The four brace-on-the-next-line cases show how the expected list depends on what precedes the
  // failing module. At offset 0 only "file" is named. After a blank line the list is EOI,
  // library_header, use_stmt and doc_comment. After a declaration library_header drops out. Under
  // doc lines only doc_comment remains.
  const FailCase cases[] = {
      {"blank line after doc", "/// doc\n¦\nmodule M {}\n", "doc_comment"},
      {"comment line after doc", "/// doc\n// c¦\nmodule M {}\n", "doc_comment"},
      {"blank line between doc lines", "/// a\n¦\n/// b\nmodule M {}\n", "doc_comment"},
      {"lower-case name", "module ¦m {}\n", "type_name"},
      {"name starting with a digit", "module ¦1M {}\n", "type_name"},
      {"brace on the next line, at offset 0", "¦module M\n{}\n", "file"},
      {"brace on the next line, after a blank line", "\n¦module M\n{}\n",
       "EOI, library_header, use_stmt, doc_comment"},
      {"brace on the next line, after a declaration", "module A {}\n¦module B\n{}\n",
       "EOI, use_stmt, doc_comment"},
      {"brace on the next line, under doc lines", "/// d\n¦module M\n{}\n", "doc_comment"},
      {"unknown element", in_module("  ¦wires {}"), "module_element"},
      {"block keyword and brace on two lines", in_module("  ¦ports\n  {}"), "module_element"},
  };
  run_failures(cases);
}

// Cases marked NodeStyle::Bare expect only rule names, without span texts. Texts built with
// in_notes put the note on the third line, indented four spaces, as the rendered errors further
// down show.
TEST(Notes, Shapes) {
  // The two-notes-on-one-line pair reads the same text with index 0 and 1. The first note keeps
  // the two blanks before the second. The second, being last, runs over the line feed and the next
  // line's indentation.
  const ShapeCase cases[] = {
      {"empty block", in_module("  notes {}"), Rule::notes_block, 0, "notes_block'notes {}'"},
      // Without hints a note runs on to the first character of the next line's text.
      {"string body, no hints", in_notes("n1: note \"hi\""), Rule::note_def, 0,
       "note_def'n1: note \"hi\"\\n  '(note_id'n1'(identifier'n1') "
       "note_body'\"hi\"'(string_literal'\"hi\"'))"},
      {"no hints, blank and comment lines follow", in_notes("n1: note \"hi\" // c\n\n    // only\n    n2: note \"x\""),
       Rule::note_def, 0,
       "note_def'n1: note \"hi\" // c\\n\\n    // only\\n    '(note_id'n1'(identifier'n1') "
       "note_body'\"hi\"'(string_literal'\"hi\"'))"},
      // With hints it stops after the line breaks, before the next line's indentation.
      {"hint, then blank line", in_notes("n1: note \"x\" rot: 90 // c\n\n    n2: note \"y\""), Rule::note_def, 0,
       "note_def'n1: note \"x\" rot: 90 // c\\n\\n'(note_id'n1'(identifier'n1') "
       "note_body'\"x\"'(string_literal'\"x\"') note_hint'rot: 90'(rot_prop'rot: 90'(rotation_value'90')))"},
      {"hints on the note's line and the next lines",
       in_notes("n1: note \"x\" place: (1, 2)\n      lock: unlocked visible: false\n      style { color: red; }"),
       Rule::note_def, 0,
       "note_def(note_id(identifier) note_body(string_literal) "
       "note_hint(place_prop(abs_anchor(signed_integer signed_integer))) note_hint(lock_prop(lock_value)) "
       "note_hint(visible_prop(visible_value)) note_hint(inline_style_block(inline_style_decl("
       "inline_style_name(identifier) inline_style_value(style_keyword_value(identifier))))))",
       NodeStyle::Bare},
      {"carriage-return line ends", "module M {\r\n  notes {\r\n    n1: note \"x\"\r\n  }\r\n}\r\n", Rule::note_def, 0,
       "note_def'n1: note \"x\"\\r\\n  '(note_id'n1'(identifier'n1') note_body'\"x\"'(string_literal'\"x\"'))"},
      {"two notes on one line, first", in_notes("a: note \"x\"  b: note \"y\""), Rule::note_def, 0,
       "note_def'a: note \"x\"  '(note_id'a'(identifier'a') note_body'\"x\"'(string_literal'\"x\"'))"},
      {"two notes on one line, second", in_notes("a: note \"x\"  b: note \"y\""), Rule::note_def, 1,
       "note_def'b: note \"y\"\\n  '(note_id'b'(identifier'b') note_body'\"y\"'(string_literal'\"y\"'))"},
      {"spaced colon, keyword glued to the body", in_notes("n :note\"x\""), Rule::note_body, 0,
       "note_body'\"x\"'(string_literal'\"x\"')"},
      {"raw block over three lines", in_notes("n: note [one\n  two // no comment \"q\"\n three]"),
       Rule::note_body, 0,
       "note_body'[one\\n  two // no comment \"q\"\\n three]'(note_raw_block'[one\\n  two // no comment \"q\"\\n three]')"},
      {"escaped bracket and a plain backslash", in_notes("n: note [a \\] b \\q c]"), Rule::note_raw_block, 0,
       "note_raw_block'[a \\] b \\q c]'"},
      {"double backslash before a bracket", in_notes("n: note [x \\\\] y]"), Rule::note_raw_block, 0,
       "note_raw_block'[x \\\\] y]'"},
      {"empty raw block", in_notes("n: note []"), Rule::note_raw_block, 0, "note_raw_block'[]'"},
      {"visible glued to its value", in_notes("n: note \"x\" visible:false"), Rule::note_hint, 0,
       "note_hint'visible:false'(visible_prop'visible:false'(visible_value'false'))"},
  };
  run_shapes(cases);
}

TEST(Notes, Failures) {
  // An unclosed raw block, a raw block whose only closing bracket is escaped, and an unclosed
  // string all report note_body at the opening character, not where the text runs out.
  const FailCase cases[] = {
      {"number body", in_notes("n: note ¦42"), "note_body"},
      {"bare word body", in_notes("n: note ¦hello"), "note_body"},
      {"unclosed raw block", in_notes("n: note ¦[abc"), "note_body"},
      {"escaped closing bracket", in_notes("n: note ¦[abc\\]"), "note_body"},
      {"unclosed string", in_notes("n: note ¦\"abc"), "note_body"},
      {"missing body", in_notes("n: note¦"), "note_body"},
      {"misspelt keyword", in_notes("¦n: nota \"x\""), "note_def"},
      {"missing colon", in_notes("¦n note \"x\""), "note_def"},
      {"misspelt keyword after a note", in_notes("a: note \"x\"\n    ¦b: nota \"y\""), "note_def, note_hint"},
      {"visible with another word", in_notes("n: note \"x\" visible: ¦maybe"), "visible_value"},
      {"space before the colon of visible", in_notes("n: note \"x\" ¦visible : true"), "note_def, note_hint"},
      // The leftover digit is tried as a next note, whose identifier stands alone for it.
      {"rotation with a leftover digit", in_notes("n: note \"x\" rot: 90¦0"), "note_hint, identifier"},
      {"place with pin but no pair", in_notes("n: note \"x\" place: ¦u2.p1 lock: unlocked"),
       "pin_anchor, instance_anchor, abs_anchor"},
      {"place with a fraction", in_notes("n: note \"x\" place: ¦(1.5, 2)"), "abs_anchor, identifier"},
  };
  run_failures(cases);
}

// Port texts go through in_ports, which, like in_notes, puts them on the third line, indented four
// spaces.
TEST(Ports, Shapes) {
  // The one-digit and two-digit slot cases differ on purpose. With one digit, slot_number, the
  // side spec and port_def all run on through " // c". With two digits they end at the last digit
  // and the comment is left out of port_def.
  const ShapeCase cases[] = {
      {"no side, comment kept", in_ports("p: input in // c"), Rule::port_def, 0,
       "port_def'p: input in // c'(port_name'p'(identifier'p') port_type'input'(electrical_type'input') "
       "port_direction'in')"},
      {"side and slot", in_ports("p: power out left.3"), Rule::port_def, 0,
       "port_def'p: power out left.3'(port_name'p'(identifier'p') port_type'power'(electrical_type'power') "
       "port_direction'out' port_side_spec'left.3'(side_name'left' slot_number'3'))"},
      {"spaced side and slot, split slot digits", in_ports("p: input in top . 1 2"), Rule::port_side_spec, 0,
       "port_side_spec'top . 1 2'(side_name'top' slot_number'1 2')"},
      {"one-digit slot keeps the comment", in_ports("p: input in bottom.7 // c"), Rule::port_def, 0,
       "port_def'p: input in bottom.7 // c'(port_name'p'(identifier'p') port_type'input'(electrical_type'input') "
       "port_direction'in' port_side_spec'bottom.7 // c'(side_name'bottom' slot_number'7 // c'))"},
      {"two-digit slot ends at its digit", in_ports("p: input in right.12 // c"), Rule::port_def, 0,
       "port_def'p: input in right.12'(port_name'p'(identifier'p') port_type'input'(electrical_type'input') "
       "port_direction'in' port_side_spec'right.12'(side_name'right' slot_number'12'))"},
      {"bundle type, inout", in_ports("bus: I2C inout"), Rule::port_def, 0,
       "port_def'bus: I2C inout'(port_name'bus'(identifier'bus') port_type'I2C'(bundle_type_ref'I2C'(identifier'I2C')) "
       "port_direction'inout')"},
      {"two ports on one line, first", in_ports("a: input in  b: output out"), Rule::port_def, 0,
       "port_def'a: input in  '(port_name'a'(identifier'a') port_type'input'(electrical_type'input') "
       "port_direction'in')"},
      {"two ports on one line, second", in_ports("a: input in  b: output out"), Rule::port_def, 1,
       "port_def'b: output out'(port_name'b'(identifier'b') port_type'output'(electrical_type'output') "
       "port_direction'out')"},
      {"empty ports block", in_module("  ports {\n\n  }"), Rule::ports_block, 0, "ports_block'ports {\\n\\n  }'"},
  };
  run_shapes(cases);
}

TEST(Ports, Failures) {
  // In "p: in¦" the word in is taken as the port type, so the error falls at the line end where a
  // direction is wanted. In "power¦line" the error falls right after "power", so the rest of the
  // word is read where a direction must stand. "in¦x" fails after the direction, expecting
  // port_def or side_name.
  const FailCase cases[] = {
      {"line ends after the type", in_ports("p: input¦"), "port_direction"},
      {"unknown direction", in_ports("p: input ¦sideways"), "port_direction"},
      {"name without colon", in_ports("¦p input in"), "port_def"},
      {"unknown side", in_ports("p: input in ¦middle.1"), "port_def, side_name"},
      {"no slot digit", in_ports("p: input in left.¦x"), "slot_number"},
      {"no slot digit after blanks", in_ports("p: input in left. ¦"), "slot_number"},
      {"type word taken as a bundle", in_ports("p: in¦"), "port_direction"},
      {"bundle name starting with a type keyword", in_ports("p: power¦line in"), "port_direction"},
      {"letters after the direction", in_ports("p: input in¦x"), "port_def, side_name"},
  };
  run_failures(cases);
}

// The style cases check the rules of a module style block, the three selector kinds and the
// declarations inside each rule.
TEST(ModuleStyle, Shapes) {
  // This text holds three rules on two lines and serves four cases. The selector indexes 1 and 2
  // count selectors in this text, so * is the second and Resistor the third.
  const std::string rules = in_module("  style {\n    # r1 { color: red; }\n    * {}  Resistor { width: 2; }\n  }");
  // The id-selector case shows the selector span keeping the blank between # and r1, while its
  // identifier child is only r1.
  const ShapeCase cases[] = {
      {"empty block", in_module("  style {}"), Rule::module_style_block, 0, "module_style_block'style {}'"},
      {"three rules", rules, Rule::module_style_block, 0,
       "module_style_block(module_style_rule(module_style_selector(module_style_id_selector(identifier)) "
       "inline_style_decl(inline_style_name(identifier) inline_style_value(style_keyword_value(identifier)))) "
       "module_style_rule(module_style_selector(module_style_universal_selector)) "
       "module_style_rule(module_style_selector(module_style_type_selector(type_name)) "
       "inline_style_decl(inline_style_name(identifier) inline_style_value(style_int_value))))",
       NodeStyle::Bare},
      {"id selector with a blank", rules, Rule::module_style_rule, 0,
       "module_style_rule'# r1 { color: red; }'(module_style_selector'# r1'(module_style_id_selector'# r1'"
       "(identifier'r1')) inline_style_decl'color: red;'(inline_style_name'color'(identifier'color') "
       "inline_style_value'red'(style_keyword_value'red'(identifier'red'))))"},
      {"universal selector", rules, Rule::module_style_selector, 1,
       "module_style_selector'*'(module_style_universal_selector'*')"},
      {"type selector", rules, Rule::module_style_selector, 2,
       "module_style_selector'Resistor'(module_style_type_selector'Resistor'(type_name'Resistor'))"},
  };
  run_shapes(cases);
}

TEST(ModuleStyle, Failures) {
  // A lower-case word and a word starting with an underscore are both refused as selectors, with
  // the error at the selector's first character.
  const FailCase cases[] = {
      {"lower-case selector", in_module("  style {\n    ¦foo { }\n  }"), "module_style_selector"},
      {"underscore selector", in_module("  style { ¦_x {} }"), "module_style_selector"},
  };
  run_failures(cases);
}

// One rendered error: the label for SCOPED_TRACE, the source text and the whole text error_text
// must return for it.
struct TextCase {
  const char* label;
  std::string text;
  std::string want;
};

TEST(ModuleErrorText, SixLines) {
  std::string long_module = "module M {\n";
  for (int i = 0; i < 8; ++i) long_module += "  notes {}\n";
  // Each tab counts as one column: two tabs plus "p: input " make 11, so the error is at 11:12.
  // The caret line repeats the tabs so the caret stays under "sideways".
  long_module += "\tports {\n\t\tp: input sideways\n\t}\n}\n";
  // Each report has six lines: " --> line:column", an empty gutter, the source line, the caret
  // line, another empty gutter and the expected list. One rule stands alone, two are joined by
  // "or", and more are separated by commas with ", or" before the last.
  const TextCase cases[] = {
      {"one rule", in_module("  wires {}"),
       " --> 2:3\n"
       "  |\n"
       "2 |   wires {}\n"
       "  |   ^---\n"
       "  |\n"
       "  = expected module_element"},
      {"at a line feed", in_notes("n: note"),
       " --> 3:12\n"
       "  |\n"
       "3 |     n: note\xE2\x90\x8A\n"
       "  |            ^---\n"
       "  |\n"
       "  = expected note_body"},
      {"two-digit line, tabs in the underline", long_module,
       "  --> 11:12\n"
       "   |\n"
       "11 | \t\tp: input sideways\n"
       "   | \t\t         ^---\n"
       "   |\n"
       "   = expected port_direction"},
      {"two rules", in_ports("p: input in middle.1"),
       " --> 3:17\n"
       "  |\n"
       "3 |     p: input in middle.1\n"
       "  |                 ^---\n"
       "  |\n"
       "  = expected port_def or side_name"},
      {"six rules", in_instances("u1: R foo"),
       " --> 3:11\n"
       "  |\n"
       "3 |     u1: R foo\n"
       "  |           ^---\n"
       "  |\n"
       "  = expected net_tap_instance, block_instance, flow_node_instance, instance_def, instance_hint, or "
       "unit_override_block"},
      {"end of a text that ends with a line feed", "module M {\n",
       " --> 2:1\n"
       "  |\n"
       "2 | \n"
       "  | ^---\n"
       "  |\n"
       "  = expected module_element"},
      {"carriage-return line ends", "module M {\r\n  notes {\r\n    n: note 7\r\n  }\r\n}\r\n",
       " --> 3:13\n"
       "  |\n"
       "3 |     n: note 7\n"
       "  |             ^---\n"
       "  |\n"
       "  = expected note_body"},
  };
  // The last two cases cover line ends. A text ending in a line feed reports 2:1 with an empty
  // source line. With \r\n endings the \r is not shown in the source line, and the column counts
  // the twelve bytes of "    n: note " before the 7.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Every text is parsed from Rule::file, so positions count from the start of the whole text,
    // not from the wrapped fragment.
    EXPECT_EQ(error_text(Rule::file, c.text), c.want);
  }
}

}  // namespace
}  // namespace vorn::test::module
