// Instance properties and the lines of an "instances" block: instances, net taps, block and flow
// primitives, unit overrides; node shapes, where nodes end, and syntax errors.
#include <gtest/gtest.h>

#include "module_support.hpp"

namespace vorn::test::module {
namespace {

// Each case parses a whole module built by in_instances, takes the nth node of the target rule and
// compares its rendering. Slices style shows each node's matched text in quotes, and Bare shows
// only the rule names. run_shapes also checks that the first-set path and the plain path agree on
// the text.
TEST(InstanceProperties, Shapes) {
  // A dotted name with a pair is a pin_anchor, a plain name with a pair is an instance_anchor, and
  // a bare pair is an abs_anchor, with blanks allowed between their parts. Pin override entries
  // accept doubled, trailing or missing commas, blank lines and a blank before the colon, as in "c
  // : z". Parameter values go through the full expression chain, so a lone integer still nests
  // add_expr, mul_expr, unary_expr and primary_expr.
  const ShapeCase cases[] = {
      {"pin anchor", in_instances("u1: R place: u2.p1(10, -20)"), Rule::place_prop, 0,
       "place_prop'place: u2.p1(10, -20)'(pin_anchor'u2.p1(10, -20)'(identifier'u2' identifier'p1' "
       "signed_integer'10' signed_integer'-20'))"},
      {"pin anchor, spaced", in_instances("u1: R place: u2 . p1 ( 1 , 2 )"), Rule::pin_anchor, 0,
       "pin_anchor'u2 . p1 ( 1 , 2 )'(identifier'u2' identifier'p1' signed_integer'1' signed_integer'2')"},
      {"instance anchor", in_instances("u1: R place: u2 (1,2)"), Rule::place_prop, 0,
       "place_prop'place: u2 (1,2)'(instance_anchor'u2 (1,2)'(identifier'u2' signed_integer'1' "
       "signed_integer'2'))"},
      {"absolute anchor", in_instances("u1: R place:(-5,0)"), Rule::place_prop, 0,
       "place_prop'place:(-5,0)'(abs_anchor'(-5,0)'(signed_integer'-5' signed_integer'0'))"},
      {"anchor", in_instances("u1: R anchor: pin1"), Rule::instance_hint, 0,
       "instance_hint'anchor: pin1'(anchor_prop'anchor: pin1'(identifier'pin1'))"},
      {"mirror", in_instances("u1: R mirror: vertical"), Rule::mirror_prop, 0,
       "mirror_prop'mirror: vertical'(mirror_value'vertical')"},
      {"rotation 0", in_instances("u1: R rot: 0"), Rule::rot_prop, 0, "rot_prop'rot: 0'(rotation_value'0')"},
      {"rotation 270", in_instances("u1: R rot:270"), Rule::rot_prop, 0, "rot_prop'rot:270'(rotation_value'270')"},
      {"lock", in_instances("u1: R lock: full_locked"), Rule::lock_prop, 0,
       "lock_prop'lock: full_locked'(lock_value'full_locked')"},
      {"expand", in_instances("u1: R expand: true"), Rule::expand_prop, 0,
       "expand_prop'expand: true'(expand_value'true')"},
      {"nc all", in_instances("u1: R nc: all"), Rule::nc_prop, 0, "nc_prop'nc: all'(nc_value'all'(nc_all'all'))"},
      {"nc empty list", in_instances("u1: R nc: []"), Rule::nc_prop, 0,
       "nc_prop'nc: []'(nc_value'[]'(nc_pin_list'[]'))"},
      {"nc two pins", in_instances("u1: R nc: [ a , b ]"), Rule::nc_pin_list, 0,
       "nc_pin_list'[ a , b ]'(identifier'a' identifier'b')"},
      {"show_pin_labels", in_instances("u1: R show_pin_labels: false"), Rule::show_pin_labels_prop, 0,
       "show_pin_labels_prop'show_pin_labels: false'(bool_value'false')"},
      {"pins on one line", in_instances("u1: R pins: { a: x,, b: y c : z, }"), Rule::pin_overrides_prop, 0,
       "pin_overrides_prop'pins: { a: x,, b: y c : z, }'(pin_override_entry'a: x'(identifier'a' identifier'x') "
       "pin_override_entry'b: y'(identifier'b' identifier'y') pin_override_entry'c : z'(identifier'c' "
       "identifier'z'))"},
      {"pins one per line", in_instances("u1: R pins: {\n      a: x\n\n      b: y,\n      c: z\n    }"),
       Rule::pin_overrides_prop, 0,
       "pin_overrides_prop(pin_override_entry(identifier identifier) pin_override_entry(identifier identifier) "
       "pin_override_entry(identifier identifier))",
       NodeStyle::Bare},
      {"pins empty", in_instances("u1: R pins: {}"), Rule::pin_overrides_prop, 0, "pin_overrides_prop'pins: {}'"},
      {"note", in_instances("u1: R note: \"n\""), Rule::instance_hint, 0,
       "instance_hint'note: \"n\"'(inline_note_prop'note: \"n\"'(string_literal'\"n\"'))"},
      {"parameters", in_instances("u1: R(r: 1, c: x)"), Rule::instance_params, 0,
       "instance_params(instance_param(param_name(identifier) expression(add_expr(mul_expr(unary_expr("
       "primary_expr(integer)))))) instance_param(param_name(identifier) expression(add_expr(mul_expr(unary_expr("
       "primary_expr(identifier)))))))",
       NodeStyle::Bare},
      {"every property, in hint order",
       in_instances("u1: R(r: 1) place: (0, 0) anchor: a mirror: both rot: 90 lock: unlocked expand: false "
                    "nc: all show_pin_labels: true pins: { a: b } note: \"n\" style { w: 1; }"),
       Rule::instance_def, 0,
       "instance_def(instance_name(identifier) type_name instance_params(instance_param(param_name(identifier) "
       "expression(add_expr(mul_expr(unary_expr(primary_expr(integer))))))) "
       "instance_hint(place_prop(abs_anchor(signed_integer signed_integer))) instance_hint(anchor_prop(identifier)) "
       "instance_hint(mirror_prop(mirror_value)) instance_hint(rot_prop(rotation_value)) "
       "instance_hint(lock_prop(lock_value)) instance_hint(expand_prop(expand_value)) "
       "instance_hint(nc_prop(nc_value(nc_all))) instance_hint(show_pin_labels_prop(bool_value)) "
       "instance_hint(pin_overrides_prop(pin_override_entry(identifier identifier))) "
       "instance_hint(inline_note_prop(string_literal)) "
       "instance_hint(inline_style_block(inline_style_decl(inline_style_name(identifier) "
       "inline_style_value(style_int_value)))))",
       NodeStyle::Bare},
  };
  // SCOPED_TRACE in run_shapes attaches each case's label to its failures, and a mismatch does not
  // stop the remaining cases.
  run_shapes(cases);
}

// Only success is checked here: each line must give a ParseTree for the whole file, and node
// shapes are not compared.
TEST(InstanceProperties, ValueWords) {
  // Every accepted value word of the enumerated properties.
  const char* const lines[] = {
      "u1: R mirror: horizontal", "u1: R mirror: vertical",     "u1: R mirror: both",
      "u1: R rot: 0",             "u1: R rot: 90",              "u1: R rot: 180",
      "u1: R rot: 270",           "u1: R lock: unlocked",       "u1: R lock: group_locked",
      "u1: R lock: layout_locked", "u1: R lock: route_locked",  "u1: R lock: full_locked",
      "u1: R expand: false",      "u1: R show_pin_labels: true",
  };
  for (const char* line : lines) {
    // parse returns a variant holding either a ParseTree or a SyntaxError. Since parsing starts at
    // Rule::file, a value word passes only if the rest of the module still parses after it.
    auto result = GrammarParser::parse(Rule::file, in_instances(line));
    // Streaming the line names the word that failed; no check of agreement between engine paths
    // runs in this test.
    EXPECT_TRUE(std::holds_alternative<ParseTree>(result)) << line;
  }
}

// With a trailing comma, as in "r: 1k, c: 2,  )", instance_params stops right after the comma and
// leaves the two blanks before ')' outside. Without one, as in "r: 10 )", the blank before ')'
// belongs to the node.
TEST(InstanceProperties, NodeEnds) {
  const NodeTextCase cases[] = {
      {"parameters with a trailing comma end at it", in_instances("u1: R(r: 1k, c: 2,  )"), Rule::instance_params,
       0, "r: 1k, c: 2,"},
      {"parameters without it take the blanks", in_instances("u1: R(r: 10 )"), Rule::instance_params, 0, "r: 10 "},
  };
  // node_text_of returns "syntax error ..." or "no node" in place of the text, so a parse failure
  // shows up as a text mismatch.
  run_node_texts(cases);
}

// Each marked text carries "¦" where the error must be reported, and the expected string names the
// rules tried there, in rule-number order. Many lists end in type_name because the words "rot:"
// can also begin a new instance named rot, whose type must then follow. The misspelt-property
// shape case shows this reading.
TEST(InstanceProperties, Failures) {
  // Lists differ in what they allow. An nc list rejects a trailing comma, while pin overrides
  // accept one. Instance parameters accept a single trailing comma, but reject a doubled comma and
  // empty parentheses.
  const FailCase cases[] = {
      {"rotation 45", in_instances("u1: R rot: ¦45"), "rotation_value, type_name"},
      {"negative rotation", in_instances("u1: R rot: ¦-90"), "rotation_value, type_name"},
      // "90" is taken; the leftover digit can neither continue the instance nor start an element.
      {"rotation 900", in_instances("u1: R rot: 90¦0"), "instance_hint, unit_override_block, identifier"},
      {"lock word", in_instances("u1: R lock: ¦locked"), "lock_value, type_name"},
      {"mirror word", in_instances("u1: R mirror: ¦diagonal"), "mirror_value, type_name"},
      {"expand word", in_instances("u1: R expand: ¦yes"), "expand_value, type_name"},
      {"show_pin_labels word", in_instances("u1: R show_pin_labels: ¦1"), "bool_value, type_name"},
      {"nc word", in_instances("u1: R nc: ¦none"), "nc_value, type_name"},
      {"nc trailing comma", in_instances("u1: R nc: [a,¦]"), "identifier"},
      {"nc digit name", in_instances("u1: R nc: [a, ¦1b]"), "identifier"},
      {"nc names without comma", in_instances("u1: R nc: ¦[a b]"), "nc_value, type_name"},
      {"place without pair", in_instances("u1: R place: ¦u2.p1"),
       "pin_anchor, instance_anchor, abs_anchor, type_name"},
      {"place with a fraction", in_instances("u1: R place: ¦(1.5, 2)"), "abs_anchor, identifier, type_name"},
      {"pins entry without colon", in_instances("u1: R pins: { ¦a b }"), "pin_override_entry"},
      {"pins leading comma", in_instances("u1: R pins: {¦, a: b}"), "identifier"},
      {"parameter without colon", in_instances("u1: R(¦r 1k)"), "instance_param"},
      {"empty parentheses", in_instances("u1: R(¦)"), "identifier"},
      {"doubled parameter comma", in_instances("u1: R(r: 1,¦,)"), "identifier"},
  };
  // After comparing the reported error with the marked one, run_failures removes the marker. It
  // then checks that both engine paths give the same position, expected set and unexpected set for
  // the plain text.
  run_failures(cases);
}

// Covers the four element kinds of an instances block (plain instances, net taps, block primitives
// and flow nodes) as well as unit override blocks.
TEST(Instances, Shapes) {
  // An instance without hints takes its trailing blanks: in "a: R  b: C" the first instance_def is
  // "a: R  ", and the second is found at index 1. A misspelt hint such as "rott: Foo" is read as a
  // second instance rather than rejected. Net taps accept a net name glued to the keyword, as in
  // "netVCC", and a leading sign, as in "+5V".
  const ShapeCase cases[] = {
      {"empty block with blank and comment lines", in_module("  instances {\n\n    // c\n\n  }"),
       Rule::instances_block, 0, "instances_block'instances {\\n\\n    // c\\n\\n  }'"},
      {"empty block on one line", in_module("  instances {}"), Rule::instances_block, 0,
       "instances_block'instances {}'"},
      {"plain instance", in_instances("u1: R"), Rule::instance_def, 0,
       "instance_def'u1: R'(instance_name'u1'(identifier'u1') type_name'R')"},
      {"two instances on one line, first", in_instances("a: R  b: C"), Rule::instance_def, 0,
       "instance_def'a: R  '(instance_name'a'(identifier'a') type_name'R')"},
      {"two instances on one line, second", in_instances("a: R  b: C"), Rule::instance_def, 1,
       "instance_def'b: C'(instance_name'b'(identifier'b') type_name'C')"},
      {"trailing comment", in_instances("u1: R // c"), Rule::instance_def, 0,
       "instance_def'u1: R // c'(instance_name'u1'(identifier'u1') type_name'R')"},
      {"misspelt property with a capitalised value is an instance", in_instances("u1: R rott: Foo"),
       Rule::instance_def, 1, "instance_def'rott: Foo'(instance_name'rott'(identifier'rott') type_name'Foo')"},
      {"net tap", in_instances("t1: net VCC"), Rule::net_tap_instance, 0,
       "net_tap_instance't1: net VCC'(instance_name't1'(identifier't1') net_name'VCC'(net_name_token'VCC'))"},
      {"net tap glued to its net", in_instances("t1: netVCC"), Rule::net_tap_instance, 0,
       "net_tap_instance't1: netVCC'(instance_name't1'(identifier't1') net_name'VCC'(net_name_token'VCC'))"},
      {"net tap with body and hint",
       in_instances("t1: net +5V { symbol: vcc_arrow(size: 2), label_offset: (1.5, -2) } rot: 90"),
       Rule::net_tap_instance, 0,
       "net_tap_instance(instance_name(identifier) net_name(net_name_token) net_tap_body(net_tap_entry("
       "net_tap_symbol_entry(symbol_template_ref(identifier symbol_template_params(symbol_template_param("
       "identifier))))) net_tap_entry(net_tap_label_offset_entry(number number))) "
       "instance_hint(rot_prop(rotation_value)))",
       NodeStyle::Bare},
      {"net tap body, doubled and trailing commas", in_instances("t1: net GND { symbol: gnd,, label_offset: (0, 1), }"),
       Rule::net_tap_body, 0,
       "net_tap_body'{ symbol: gnd,, label_offset: (0, 1), }'(net_tap_entry'symbol: gnd'(net_tap_symbol_entry"
       "'symbol: gnd'(symbol_template_ref'gnd'(identifier'gnd'))) net_tap_entry'label_offset: (0, 1)'("
       "net_tap_label_offset_entry'label_offset: (0, 1)'(number'0' number'1')))"},
      {"net tap body over lines, no commas",
       in_instances("t1: net GND {\n      symbol: gnd label_offset: (0, 1)\n      symbol: g2\n    }"),
       Rule::net_tap_body, 0,
       "net_tap_body(net_tap_entry(net_tap_symbol_entry(symbol_template_ref(identifier))) "
       "net_tap_entry(net_tap_label_offset_entry(number number)) "
       "net_tap_entry(net_tap_symbol_entry(symbol_template_ref(identifier))))",
       NodeStyle::Bare},
      {"block primitive with body and hint",
       in_instances("b: block(kind: \"amp\", label: x,) { ports { i: input in } } rot: 90 // c"), Rule::block_instance,
       0,
       "block_instance(instance_name(identifier) block_primitive_args(block_primitive_arg(block_primitive_arg_key("
       "identifier) block_primitive_arg_value(string_literal)) block_primitive_arg(block_primitive_arg_key("
       "identifier) block_primitive_arg_value(identifier))) block_primitive_body(ports_block(port_def(port_name("
       "identifier) port_type(electrical_type) port_direction))) instance_hint(rot_prop(rotation_value)))",
       NodeStyle::Bare},
      {"block body over lines", in_instances("b: block(k: v) {\n      ports { i: input in }\n      ports {}\n    }"),
       Rule::block_primitive_body, 0,
       "block_primitive_body'{\\n      ports { i: input in }\\n      ports {}\\n    }'(ports_block'ports { i: "
       "input in }'(port_def'i: input in '(port_name'i'(identifier'i') port_type'input'(electrical_type'input') "
       "port_direction'in')) ports_block'ports {}')"},
      {"empty block body", in_instances("b: block(k : v) {}"), Rule::block_instance, 0,
       "block_instance'b: block(k : v) {}'(instance_name'b'(identifier'b') block_primitive_args'k : v'("
       "block_primitive_arg'k : v'(block_primitive_arg_key'k'(identifier'k') block_primitive_arg_value'v'("
       "identifier'v'))) block_primitive_body'{}')"},
      {"flow node", in_instances("f: flow_node(kind: start, text: \"go\")"), Rule::flow_node_instance, 0,
       "flow_node_instance(instance_name(identifier) block_primitive_args(block_primitive_arg("
       "block_primitive_arg_key(identifier) block_primitive_arg_value(identifier)) block_primitive_arg("
       "block_primitive_arg_key(identifier) block_primitive_arg_value(string_literal))))",
       NodeStyle::Bare},
      {"unit overrides after properties",
       in_instances("u: LM324 place: (0, 0) {\n      a: rot: 90 lock: unlocked // c\n      b: place: (1, 1) // d\n    }"),
       Rule::instance_def, 0,
       "instance_def(instance_name(identifier) type_name instance_hint(place_prop(abs_anchor(signed_integer "
       "signed_integer))) unit_override_block(unit_override(unit_override_suffix(identifier) instance_hint(rot_prop("
       "rotation_value)) instance_hint(lock_prop(lock_value))) unit_override(unit_override_suffix(identifier) "
       "instance_hint(place_prop(abs_anchor(signed_integer signed_integer))))))",
       NodeStyle::Bare},
      {"empty unit override block", in_instances("u: LM324 {}"), Rule::instance_def, 0,
       "instance_def'u: LM324 {}'(instance_name'u'(identifier'u') type_name'LM324' unit_override_block'{}')"},
  };
  // Each text is also parsed without first-byte sets, so any disagreement between the two paths on
  // these shapes fails the test.
  run_shapes(cases);
}

// Ends are compared as raw text, which exposes trailing blanks and comments that a Bare rendering
// would hide.
TEST(Instances, NodeEnds) {
  // Overrides on separate lines, each ended by a comment, show where an override ends with two
  // hints and with one.
  const std::string overrides =
      in_instances("u: LM324 {\n      a: rot: 90 lock: unlocked // c\n      b: place: (1, 1) // d\n    }");
  // Two overrides share one line; each takes the single blank before the next name or the closing
  // brace.
  const std::string one_line = in_instances("u: LM324 { a: rot: 90 b: rot: 180 }");
  const NodeTextCase cases[] = {
      // Element ends: a last hint, a body or an override block ends the element; an absent last item
      // leaves the trailing blanks and comment inside it. The rule lines decide this.
      {"block primitive, hint then comment", in_instances("b: block(a: x) rot: 90 // c"), Rule::block_instance, 0,
       "b: block(a: x) rot: 90"},
      {"block primitive, comment only", in_instances("b: block(a: x) // c"), Rule::block_instance, 0,
       "b: block(a: x) // c"},
      {"block primitive, body then comment", in_instances("b: block(a: x) {} // c"), Rule::block_instance, 0,
       "b: block(a: x) {} // c"},
      {"flow node, hint then comment", in_instances("f: flow_node(a: x) lock: unlocked // c"),
       Rule::flow_node_instance, 0, "f: flow_node(a: x) lock: unlocked"},
      {"flow node, comment only", in_instances("f: flow_node(a: x) // c"), Rule::flow_node_instance, 0,
       "f: flow_node(a: x) // c"},
      {"net tap, hint then comment", in_instances("t: net GND rot: 90 // c"), Rule::net_tap_instance, 0,
       "t: net GND rot: 90"},
      {"net tap, body then comment", in_instances("t: net GND {} // c"), Rule::net_tap_instance, 0,
       "t: net GND {} // c"},
      {"net tap, comment only", in_instances("t: net GND // c"), Rule::net_tap_instance, 0, "t: net GND // c"},
      {"instance, hint then comment", in_instances("u: R rot: 90 // c"), Rule::instance_def, 0,
       "u: R rot: 90 // c"},
      {"instance, override block then comment", in_instances("u: LM324 { a: rot: 90 } // c"), Rule::instance_def,
       0, "u: LM324 { a: rot: 90 }"},
      {"arguments take blanks", in_instances("b: block(k: v )"), Rule::block_primitive_args, 0, "k: v "},
      {"arguments end at a trailing comma", in_instances("b: block(k: v ,  )"), Rule::block_primitive_args, 0,
       "k: v ,"},
      {"override with two hints ends at the second", overrides, Rule::unit_override, 0,
       "a: rot: 90 lock: unlocked"},
      {"override with one hint takes the comment", overrides, Rule::unit_override, 1, "b: place: (1, 1) // d"},
      {"two overrides on a line, first", one_line, Rule::unit_override, 0, "a: rot: 90 "},
      {"two overrides on a line, second", one_line, Rule::unit_override, 1, "b: rot: 180 "},
  };
  // A plain instance with a hint keeps its comment ("u: R rot: 90 // c"), while a block primitive,
  // flow node or net tap with a hint stops before it. Covering each kind separately makes a change
  // to one rule's ending show up in its own case.
  run_node_texts(cases);
}

// At the start of a line the list holds all four element kinds, since any of them may begin there.
// After a complete instance, instance_hint and unit_override_block join the list, because they may
// still extend it.
TEST(Instances, Failures) {
  // After an override block has closed, a hint no longer belongs to the instance. In "u: LM324 {
  // a: rot: 90 } place: (0, 0)", place is read as a new instance name, and the parse fails at '('
  // expecting type_name. Net tap keywords need the colon glued on, unlike pin override entries,
  // and a net name may not start with a digit.
  const FailCase cases[] = {
      {"name without colon", in_instances("¦foo bar"),
       "net_tap_instance, block_instance, flow_node_instance, instance_def"},
      {"lower-case type", in_instances("u1: ¦foo"), "type_name"},
      {"number as type", in_instances("u1: ¦42"), "type_name"},
      {"stray word after an instance", in_instances("u1: R ¦foo"),
       "net_tap_instance, block_instance, flow_node_instance, instance_def, instance_hint, unit_override_block"},
      {"misspelt property with a lower-case value", in_instances("u1: R rott: ¦foo"), "type_name"},
      {"override block before properties", in_instances("u: LM324 { a: rot: 90 } place: ¦(0, 0)"),
       "type_name"},
      // Inside an override block a failed property keyword is retried as a further override's name.
      {"override with a bad first value", in_instances("u: LM324 {\n      a: rot: ¦45\n    }"), "rotation_value"},
      {"override with a bad second value", in_instances("u: LM324 { a: rot: 90 lock: ¦x }"),
       "instance_hint, lock_value"},
      {"override without properties", in_instances("u: LM324 { a: ¦}"), "instance_hint"},
      {"empty block arguments", in_instances("b: block(¦)"), "identifier"},
      {"empty flow arguments", in_instances("f: flow_node(¦)"), "identifier"},
      {"doubled argument comma", in_instances("b: block(k: v,¦, l: w)"), "identifier"},
      {"number argument", in_instances("b: block(k: ¦1)"), "block_primitive_arg_value"},
      {"flow node with a body", in_instances("f: flow_node(k: v) ¦{ }"), "instance_hint, identifier"},
      {"net tap body with a leading comma", in_instances("t: net GND {¦, symbol: x}"), "net_tap_entry"},
      {"symbol keyword with a spaced colon", in_instances("t: net GND { ¦symbol : x }"), "net_tap_entry"},
      {"label_offset keyword with a spaced colon", in_instances("t: net GND { ¦label_offset : (1, 2) }"),
       "net_tap_entry"},
      {"label offset not a number", in_instances("t: net GND { label_offset: (¦x, 1) }"), "number"},
      {"net tap of a digit name", in_instances("t: net ¦5V"), "net_name_token"},
  };
  // Each case also runs the paths-agree check on its unmarked text.
  run_failures(cases);
}

}  // namespace
}  // namespace vorn::test::module
