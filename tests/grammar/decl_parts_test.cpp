// Part definitions: pins, parameters, symbol declarations, footprints, metadata and units.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "grammar/grammar.hpp"
#include "tree_text.hpp"

namespace vorn::test {
namespace {

// A part whose body holds `element`, indented, on its own line.
std::string in_part(const std::string& element) {
  // The two spaces of indentation put the element at the start of its own line, so expected slices
  // begin exactly at its first character.
  return "part P {\n  " + element + "\n}\n";
}

// A part whose pin block holds `line`.
std::string in_pins(const std::string& line) {
  // The pin line sits four spaces deep inside a pins block within part P.
  return "part P {\n  pins {\n    " + line + "\n  }\n}\n";
}

// A part whose one unit holds `body` (lines indented by six spaces).
std::string in_unit(const std::string& body) {
  // body is inserted as is, so each body line must bring its own six-space indent and trailing
  // '\n'. The unit's closing brace follows the body directly.
  return "part P {\n  units {\n    A {\n" + body + "    }\n  }\n}\n";
}

// A pin slice keeps a trailing comment when the pin ends at its type or pad, but ends exactly at
// the side value when a side is present. Spaces are allowed after @.
TEST(DeclParts, PinShapes) {
  // The last case puts all eight electrical types on one line; each pin there has a name and type
  // but no pad.
  expect_shapes(
      Rule::file,
      {
          {"name, type and pad", in_pins("p1: passive @1"), Rule::pin_def, 0,
           "pin_def'p1: passive @1'(pin_name'p1'(identifier'p1') electrical_type'passive' "
           "pad_number'@1'(integer'1'))"},
          {"a side ends the pin exactly", in_pins("vcc: power @ 8 side: top  // supply"),
           Rule::pin_def, 0,
           "pin_def'vcc: power @ 8 side: top'(pin_name'vcc'(identifier'vcc') "
           "electrical_type'power' "
           "pad_number'@ 8'(integer'8') pin_side'side: top'(pin_side_value'top'))"},
          {"without pad the pin keeps its trailing comment", in_pins("en: input  // enable"),
           Rule::pin_def, 0,
           "pin_def'en: input  // enable'(pin_name'en'(identifier'en') electrical_type'input')"},
          {"with pad the pin keeps its trailing comment", in_pins("p1: passive @1 // pad"),
           Rule::pin_def, 0,
           "pin_def'p1: passive @1 // pad'(pin_name'p1'(identifier'p1') electrical_type'passive' "
           "pad_number'@1'(integer'1'))"},
          {"every electrical type",
           in_pins("a: input b: output c: passive d: power e: ground f: bidirectional "
                   "g: open_collector h: no_connect"),
           Rule::pins_block, 0,
           "pins_block(" + repeat("pin_def(pin_name(identifier) electrical_type)", 8) + ")",
           NodeStyle::Bare},
      });
}

// The pieces join to "\n  }", so the closing brace lines up with the two-space indent that in_part
// gives the element.
const char* const kMetadata =
    "metadata {\n    description: \"Chip resistor\"\n    categories: [\"passive\", \"resistor\"]\n "
    " }";

// A symbol_ref with no parameters keeps a trailing comment. A trailing comma, or spaces before ),
// stay inside symbol_params.
TEST(DeclParts, SymbolFootprintMetadataAndParameterShapes) {
  // Footprint fields take the line ends, blank lines and comments that follow them; without a line
  // end the default keeps its trailing space. All twelve parameter types match as whole words on
  // one line.
  expect_shapes(
      Rule::file,
      {
          {"symbol with parameters", in_part("symbol: ic(left: 4, right: 4)"), Rule::symbol_decl, 0,
           "symbol_decl'symbol: ic(left: 4, right: 4)'(symbol_ref'ic(left: 4, right: 4)'("
           "symbol_name'ic'(identifier'ic') symbol_params'left: 4, right: 4'("
           "symbol_param'left: 4'(identifier'left' integer'4') "
           "symbol_param'right: 4'(identifier'right' integer'4'))))"},
          {"space before the colon; the reference keeps the trailing comment",
           in_part("symbol : resistor  // drawn"), Rule::symbol_decl, 0,
           "symbol_decl'symbol : resistor  // drawn'(symbol_ref'resistor  // drawn'("
           "symbol_name'resistor'(identifier'resistor')))"},
          {"one parameter", in_part("symbol: connector(count: 1)"), Rule::symbol_ref, 0,
           "symbol_ref'connector(count: 1)'(symbol_name'connector'(identifier'connector') "
           "symbol_params'count: 1'(symbol_param'count: 1'(identifier'count' integer'1')))"},
          {"trailing comma ends the list", in_part("symbol: ic(left: 4, right: 4, )"),
           Rule::symbol_params, 0,
           "symbol_params'left: 4, right: 4,'(symbol_param'left: 4'(identifier'left' integer'4') "
           "symbol_param'right: 4'(identifier'right' integer'4'))"},
          {"spaces before ) belong to the list", in_part("symbol: ic(left: 4 )"),
           Rule::symbol_params, 0,
           "symbol_params'left: 4 '(symbol_param'left: 4'(identifier'left' integer'4'))"},
          {"footprints take the line ends after them",
           in_part("footprints {\n"
                   "    default: \"0603\"\n"
                   "\n"
                   "    // others\n"
                   "    alternatives: [\"0402\", \"0805\" ]\n"
                   "  }"),
           Rule::footprints_block, 0,
           "footprints_block'footprints {\\n    default: \"0603\"\\n\\n    // others\\n"
           "    alternatives: [\"0402\", \"0805\" ]\\n  }'("
           "footprint_default'default: \"0603\"\\n\\n    // others\\n'(string_literal'\"0603\"') "
           "footprint_alternatives'alternatives: [\"0402\", \"0805\" ]\\n'("
           "string_list'\"0402\", \"0805\" '(string_literal'\"0402\"' string_literal'\"0805\"')))"},
          {"default without line end keeps its trailing space",
           in_part("footprints { default: \"0603\" }"), Rule::footprint_default, 0,
           "footprint_default'default: \"0603\" '(string_literal'\"0603\"')"},
          {"only alternatives", in_part("footprints { alternatives: [\"a\", \"b\",] }"),
           Rule::footprints_block, 0,
           "footprints_block(footprint_alternatives(string_list(string_literal string_literal)))",
           NodeStyle::Bare},
          {"empty footprints", in_part("footprints {}"), Rule::footprints_block, 0,
           "footprints_block'footprints {}'"},
          {"metadata string value", in_part(kMetadata), Rule::metadata_field, 0,
           "metadata_field'description: \"Chip resistor\"'(identifier'description' "
           "string_literal'\"Chip resistor\"')"},
          {"metadata list value", in_part(kMetadata), Rule::metadata_field, 1,
           "metadata_field'categories: [\"passive\", \"resistor\"]'(identifier'categories' "
           "string_array'[\"passive\", \"resistor\"]'(string_list'\"passive\", \"resistor\"'("
           "string_literal'\"passive\"' string_literal'\"resistor\"')))"},
          {"parameter without default keeps its trailing comment",
           in_part("params {\n    ratio: Float  // no default\n  }"), Rule::param_def, 0,
           "param_def'ratio: Float  // no default'(param_name'ratio'(identifier'ratio') "
           "param_type'Float')"},
          {"string default", in_part("params {\n    type_code: String = \"K\"\n  }"),
           Rule::param_def, 0,
           "param_def'type_code: String = \"K\"'(param_name'type_code'(identifier'type_code') "
           "param_type'String' expression'\"K\"'(add_expr'\"K\"'(mul_expr'\"K\"'(unary_expr'\"K\"'("
           "primary_expr'\"K\"'(string_literal'\"K\"'))))))"},
          {"every parameter type matches whole",
           in_part("params { a: Ohm b: Farad c: Henry d: Hertz e: Volt f: Ampere g: Watt h: Float "
                   "i: Percent j: Length k: Integer l: String }"),
           Rule::params_block, 0,
           "params_block(" + repeat("param_def(param_name(identifier) param_type)", 12) + ")",
           NodeStyle::Bare},
      });
}

// Unit pins are either a one-line list or a map whose bindings are separated by commas or line
// ends, with a trailing comma allowed in the map. Both forms may be empty.
TEST(DeclParts, UnitShapes) {
  // In the one-line case, symbol_decl and symbol_ref keep the space before the unit's closing
  // brace.
  expect_shapes(
      Rule::file,
      {
          {"one line with a pin list", in_part("units { A { pins: [inp, inm] symbol: op } }"),
           Rule::unit_def, 0,
           "unit_def'A { pins: [inp, inm] symbol: op }'(identifier'A' unit_pins'pins: [inp, inm]'("
           "unit_pins_list'[inp, inm]'(identifier'inp' identifier'inm')) symbol_decl'symbol: op '("
           "symbol_ref'op '(symbol_name'op'(identifier'op'))))"},
          {"map with commas, line ends, a blank line and a trailing comma",
           in_unit("      pins: {\n"
                   "        inp: inp_a,\n"
                   "        inm: inm_a\n"
                   "\n"
                   "        out: out_a,\n"
                   "      }\n"
                   "      symbol: op_amp_signal\n"),
           Rule::unit_pins_map, 0,
           "unit_pins_map(unit_pin_binding(identifier identifier) unit_pin_binding(identifier "
           "identifier) "
           "unit_pin_binding(identifier identifier))",
           NodeStyle::Bare},
          {"map on one line", in_unit("      pins: { vcc: vcc, vee: gnd }\n      symbol: p\n"),
           Rule::unit_pins_map, 0,
           "unit_pins_map'{ vcc: vcc, vee: gnd }'(unit_pin_binding'vcc: vcc'(identifier'vcc' "
           "identifier'vcc') "
           "unit_pin_binding'vee: gnd'(identifier'vee' identifier'gnd'))"},
          {"empty map", in_unit("      pins: {}\n      symbol: p\n"), Rule::unit_pins, 0,
           "unit_pins'pins: {}'(unit_pins_map'{}')"},
          {"empty list", in_unit("      pins: []\n      symbol: p\n"), Rule::unit_pins, 0,
           "unit_pins'pins: []'(unit_pins_list'[]')"},
      });
}

// Offsets trace the doc comment case: "/// A resistor.\n" covers 0..16 and "/// Two pins.\n"
// covers 16..30. The part starts at 0 because its doc comments belong to it; R sits at 35, after
// "part ", and "{}" ends it at 39.
TEST(DeclParts, WholePartShapes) {
  // A four-slash line is a plain comment: the 15-character "//// not a doc\n" is skipped, so
  // part_def starts at 15. Part elements may repeat and come in any order.
  expect_shapes(
      Rule::file,
      {
          {"empty body", "part Empty {}\n", Rule::part_def, 0,
           "part_def'part Empty {}'(type_name'Empty')"},
          {"whole part on one line",
           "part R { pins { p1: passive @1 p2: passive @2 } symbol: resistor }\n", Rule::part_def,
           0,
           "part_def(type_name part_element(pins_block("
           "pin_def(pin_name(identifier) electrical_type pad_number(integer)) "
           "pin_def(pin_name(identifier) electrical_type pad_number(integer)))) "
           "part_element(symbol_decl(symbol_ref(symbol_name(identifier)))))",
           NodeStyle::Bare},
          {"a pin followed by another on its line keeps the space",
           "part R { pins { p1: passive @1 p2: passive @2 } }\n", Rule::pin_def, 0,
           "pin_def'p1: passive @1 '(pin_name'p1'(identifier'p1') electrical_type'passive' "
           "pad_number'@1'(integer'1'))"},
          {"elements repeated and in any order",
           "part R {\n  metadata { description: \"x\" }\n  pins { a: passive }\n  pins { b: "
           "passive }\n}\n",
           Rule::part_def, 0,
           "part_def(type_name part_element(metadata_block(metadata_field(identifier "
           "string_literal))) "
           "part_element(pins_block(pin_def(pin_name(identifier) electrical_type))) "
           "part_element(pins_block(pin_def(pin_name(identifier) electrical_type))))",
           NodeStyle::Bare},
          {"doc comments start the part", "/// A resistor.\n/// Two pins.\npart R {}\n",
           Rule::part_def, 0,
           "part_def[0..39](doc_comment[0..16] doc_comment[16..30] type_name[35..36])",
           NodeStyle::Offsets},
          {"four slashes are a plain comment", "//// not a doc\npart R {}\n", Rule::part_def, 0,
           "part_def[15..24](type_name[20..21])", NodeStyle::Offsets},
          {"keywords match as prefixes", "partR{pins{a:input}}\n", Rule::part_def, 0,
           "part_def'partR{pins{a:input}}'(type_name'R' part_element'pins{a:input}'("
           "pins_block'pins{a:input}'(pin_def'a:input'(pin_name'a'(identifier'a') "
           "electrical_type'input'))))"},
          {"four slashes inside a body", "part R {\n  //// note\n  symbol: r\n}\n", Rule::part_def,
           0, "part_def(type_name part_element(symbol_decl(symbol_ref(symbol_name(identifier)))))",
           NodeStyle::Bare},
      });
}

// In "input¦s" the type matches input as a prefix, and the failure lists what may follow a pin.
// "side :" with a space is read as a new pin named side, so left then fails as an electrical type.
// After "side: left" only a new pin name may follow, so a late pad fails with identifier expected.
TEST(DeclParts, Failures) {
  // Unit bodies need pins before the symbol and written with a colon. Unit lists, footprint lists
  // and metadata lists reject trailing commas, line ends and emptiness, and alternatives may not
  // come before default.
  expect_failures(
      Rule::file,
      {
          {"misspelt electrical type", in_pins("p1: ¦pasive @1"), "electrical_type"},
          {"a type that runs on is cut after the keyword", in_pins("x: input¦s"),
           "pin_def, pad_number, pin_side"},
          {"misspelt parameter type", in_part("params { v: ¦Resistance }"), "param_type"},
          {"misspelt side", in_pins("p1: passive @1 side: ¦middle"),
           "electrical_type, pin_side_value"},
          {"pin without colon", in_pins("¦p1 passive @1"), "pin_def"},
          {"side before pad", in_pins("p1: passive side: left ¦@1"), "identifier"},
          {"space before the colon of side", in_pins("p1: passive @1 side : ¦left"),
           "electrical_type"},
          {"unknown element", in_part("¦foo {}"), "part_element"},
          {"pins: in a part body", in_part("¦pins: { a: passive }"), "part_element"},
          {"doc comment inside a body", in_part("¦/// x"), "part_element"},
          {"missing closing brace", "part R {\n  symbol: r\n¦", "part_element"},
          {"lower-case name", "part ¦resistor {}\n", "type_name"},
          {"name with underscore first", "part ¦_R {}\n", "type_name"},
          {"blank line after doc comment", "/// doc\n¦\npart R {}\n", "doc_comment"},
          {"unit pins written as a block", in_unit("      ¦pins { a: b }\n      symbol: x\n"),
           "unit_pins"},
          {"two bindings on one line", in_unit("      pins: ¦{ a: b c: d }\n      symbol: x\n"),
           "unit_pins_map, unit_pins_list"},
          {"trailing comma in a unit list", in_unit("      pins: [a, b,¦]\n      symbol: x\n"),
           "identifier"},
          {"line end inside a unit list", in_unit("      pins: [a,¦\n b]\n      symbol: x\n"),
           "identifier"},
          {"unit without symbol", "part P {\n  units {\n    A {\n      pins: [a]\n    ¦}\n  }\n}\n",
           "symbol_decl"},
          {"unit with symbol first", in_unit("      ¦symbol: x\n      pins: [a]\n"), "unit_pins"},
          {"empty symbol parameters", in_part("symbol: x(¦)"), "identifier"},
          {"alternatives before default",
           in_part("footprints {\n    ¦alternatives: [\"a\"]\n    default: \"b\"\n  }"),
           "footprint_default"},
          {"second default", in_part("footprints {\n    default: \"a\"\n    ¦default: \"b\"\n  }"),
           "footprint_alternatives"},
          {"empty alternatives", in_part("footprints { alternatives: [¦] }"), "string_literal"},
          {"line end inside alternatives",
           in_part("footprints { alternatives: [\"a\",¦\n \"b\"] }"), "string_literal"},
          {"number as metadata value", in_part("metadata { description: ¦5 }"),
           "string_array, string_literal"},
          {"empty metadata list", in_part("metadata { categories: [¦] }"), "string_literal"},
      });
}

// The text ends right after the second line's '\n', so the failure sits on the empty third line at
// column 1, where a part element or closing brace was expected.
TEST(DeclParts, StandardTextOfAnOpenBody) {
  EXPECT_EQ(error_text(Rule::file, "part R {\n  symbol: r\n"),
            " --> 3:1\n"
            "  |\n"
            "3 | \n"
            "  | ^---\n"
            "  |\n"
            "  = expected part_element");
}

}  // namespace
}  // namespace vorn::test
