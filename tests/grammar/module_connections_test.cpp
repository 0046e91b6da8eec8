// Nets blocks and connection statements with their endpoints: node shapes, where nodes end, and
// syntax errors.
#include <gtest/gtest.h>

#include "module_support.hpp"

namespace vorn::test::module {
namespace {

// Prefixes four spaces to the line and wraps it in a bundles block through in_block, so bundle
// statements can be tested the same way as the nets and connections lines below.
std::string in_bundles(std::string_view line) { return in_block("bundles", "    " + std::string(line)); }

// Each row gives a name, the source, the rule to inspect, the zero-based occurrence of that rule,
// and the expected subtree. Quoted text after a rule is the node's source span, with line ends
// written as \n. NodeStyle::Bare rows check only the nesting, without spans.
TEST(Nets, Shapes) {
  // A declaration with nothing after its type keeps trailing blanks and a trailing comment, but an
  // empty {} body ends it at the closing brace. Body entries may be split by blanks, doubled or
  // trailing commas, or line ends, and a symbol entry may appear twice.
  const ShapeCase cases[] = {
      {"empty block", in_module("  nets {}"), Rule::nets_block, 0, "nets_block'nets {}'"},
      {"empty block over lines", in_module("  nets {\n\n  }"), Rule::nets_block, 0, "nets_block'nets {\\n\\n  }'"},
      {"no body", in_nets("GND: ground"), Rule::net_def, 0,
       "net_def'GND: ground'(net_name'GND'(net_name_token'GND') electrical_type'ground')"},
      {"no body, comment kept", in_nets("GND: ground // c"), Rule::net_def, 0,
       "net_def'GND: ground // c'(net_name'GND'(net_name_token'GND') electrical_type'ground')"},
      {"empty body ends the declaration", in_nets("GND: ground {} // c"), Rule::net_def, 0,
       "net_def'GND: ground {}'(net_name'GND'(net_name_token'GND') electrical_type'ground' net_def_body'{}')"},
      {"entries separated by blanks", in_nets("VCC: power { symbol: vcc label_only: true }"), Rule::net_def, 0,
       "net_def(net_name(net_name_token) electrical_type net_def_body(net_def_entry(net_def_symbol_entry("
       "symbol_template_ref(identifier))) net_def_entry(net_def_label_only_entry(bool_value))))",
       NodeStyle::Bare},
      {"doubled and trailing commas", in_nets("VCC: power { symbol: vcc,, label_only: false, }"), Rule::net_def_body,
       0,
       "net_def_body'{ symbol: vcc,, label_only: false, }'(net_def_entry'symbol: vcc'(net_def_symbol_entry"
       "'symbol: vcc'(symbol_template_ref'vcc'(identifier'vcc'))) net_def_entry'label_only: false'("
       "net_def_label_only_entry'label_only: false'(bool_value'false')))"},
      {"entries over lines, two symbols",
       in_nets("VCC: power {\n      symbol: vcc,\n      label_only: true\n      symbol: bar\n    }"), Rule::net_def_body,
       0,
       "net_def_body(net_def_entry(net_def_symbol_entry(symbol_template_ref(identifier))) "
       "net_def_entry(net_def_label_only_entry(bool_value)) "
       "net_def_entry(net_def_symbol_entry(symbol_template_ref(identifier))))",
       NodeStyle::Bare},
      {"template with empty parentheses", in_nets("V: power { symbol: arrow() }"), Rule::symbol_template_ref, 0,
       "symbol_template_ref'arrow()'(identifier'arrow')"},
      {"template arguments", in_nets("V: power { symbol: arrow(size: 2, w: 1 0,) }"), Rule::symbol_template_ref, 0,
       "symbol_template_ref'arrow(size: 2, w: 1 0,)'(identifier'arrow' symbol_template_params'size: 2, w: 1 0,'("
       "symbol_template_param'size: 2'(identifier'size') symbol_template_param'w: 1 0'(identifier'w')))"},
      {"one argument takes the blanks", in_nets("V: power { symbol: arrow(size: 2 ) }"),
       Rule::symbol_template_params, 0, "symbol_template_params'size: 2 '(symbol_template_param'size: 2 '(identifier'size'))"},
      {"template without parentheses takes the blanks", in_nets("V: power { symbol: vcc }"),
       Rule::symbol_template_ref, 0, "symbol_template_ref'vcc '(identifier'vcc')"},
      {"two declarations on one line", in_nets("a: power  b: ground"), Rule::net_def, 0,
       "net_def'a: power  '(net_name'a'(net_name_token'a') electrical_type'power')"},
  };
  run_shapes(cases);
}

// A leading + or - lets a digit follow, as in +5V and -12V. A bare first digit is refused in the
// failures below.
TEST(Nets, Names) {
  // Each row gives the exact source text expected for the first node of the named rule.
  const NodeTextCase cases[] = {
      {"plus digit", in_nets("+5V: power"), Rule::net_name_token, 0, "+5V"},
      {"minus digit", in_nets("-12V: power"), Rule::net_name_token, 0, "-12V"},
      {"plus letter", in_nets("+VCC: power"), Rule::net_name_token, 0, "+VCC"},
      {"minus underscore", in_nets("-_x: power"), Rule::net_name_token, 0, "-_x"},
      {"underscore and digits", in_nets("_a1: power"), Rule::net_name_token, 0, "_a1"},
      {"inner underscore", in_nets("V_3v3: power"), Rule::net_name_token, 0, "V_3v3"},
  };
  run_node_texts(cases);
}

// A name that holds a character no net name allows, such as $, . or an inner -, fails at the start
// of the line under net_def rather than at the bad character. This is because a failed literal
// such as the ':' is not recorded.
TEST(Nets, Failures) {
  // ¦ marks the expected error position in each source, and the last field lists the rules
  // expected there, comma separated. A separating comma may neither start a line nor come before
  // the first entry. A { on the next line is read as the start of a new declaration, so
  // net_name_token fails there. After "a: power" both an optional body and the next name are tried
  // at the comma.
  const FailCase cases[] = {
      {"digit first", in_nets("¦5V: power"), "net_name_token"},
      {"question mark", in_nets("¦?x: power"), "net_name_token"},
      {"lone sign", in_nets("¦+: power"), "net_name_token"},
      {"two signs", in_nets("¦++5: power"), "net_name_token"},
      {"dollar inside", in_nets("¦V$: power"), "net_def"},
      {"dot inside", in_nets("¦a.b: power"), "net_def"},
      {"inner minus", in_nets("¦a-b: power"), "net_def"},
      {"unknown type", in_nets("a: ¦wire"), "electrical_type"},
      {"missing type", in_nets("a: ¦"), "electrical_type"},
      {"unknown entry", in_nets("a: power { ¦sym: x }"), "net_def_entry"},
      {"entry keyword with a spaced colon", in_nets("a: power { ¦symbol : x }"), "net_def_entry"},
      {"comma at the start of a line", in_nets("a: power { symbol: x\n      ¦, label_only: true }"),
       "net_def_entry"},
      {"comma before the first entry", in_nets("a: power {¦, symbol: x }"), "net_def_entry"},
      {"bad template name", in_nets("a: power { symbol: ¦1x }"), "identifier"},
      {"label_only word", in_nets("a: power { label_only: ¦yes }"), "bool_value"},
      {"body on the next line", in_nets("a: power\n    ¦{ }"), "net_name_token"},
      {"comma after a declaration", in_nets("a: power¦, b: ground"), "net_def_body, net_name_token"},
      {"comma after a body", in_nets("a: power {}¦, b: ground"), "net_name_token"},
      {"negative template argument", in_nets("a: power { symbol: x(¦size: -1) }"), "symbol_template_param"},
  };
  run_failures(cases);
}

// Arrow chains and == chains take the same endpoint forms in both connections and bundles blocks,
// and a chain may hold three or more endpoints.
TEST(Connections, Shapes) {
  // One line holding the five endpoint forms in order: array pin, bus range, instance pin, bare
  // name and bulk list with a trailing comma. The rows below pick them by occurrence 0 to 4.
  const std::string forms = in_connections("u1.d[3] -> u1.d[0:7] -> u1.d -> gnd -> [u1, u2,].vcc");
  // Spaces may surround ., [, :, ] and the bulk brackets without ending the endpoint. A via point
  // takes signed integers, and a note may follow an == chain.
  const ShapeCase cases[] = {
      {"empty connections", in_module("  connections {}"), Rule::connections_block, 0,
       "connections_block'connections {}'"},
      {"empty bundles over lines", in_module("  bundles {\n\n  }"), Rule::bundles_block, 0,
       "bundles_block'bundles {\\n\\n  }'"},
      {"three-endpoint arrow chain", in_connections("a.p -> b.q -> c"), Rule::connection_stmt, 0,
       "connection_stmt(connection_chain(connection_endpoint(pin_ref(instance_pin_ref(instance_name(identifier) "
       "pin_name(identifier)))) connection_endpoint(pin_ref(instance_pin_ref(instance_name(identifier) "
       "pin_name(identifier)))) connection_endpoint(pin_ref(bare_name(identifier)))))",
       NodeStyle::Bare},
      {"three-endpoint equality chain", in_bundles("a.bus == b.bus == c"), Rule::bundles_block, 0,
       "bundles_block(connection_stmt(connection_chain_eq(connection_endpoint(pin_ref(instance_pin_ref("
       "instance_name(identifier) pin_name(identifier)))) connection_endpoint(pin_ref(instance_pin_ref("
       "instance_name(identifier) pin_name(identifier)))) connection_endpoint(pin_ref(bare_name(identifier))))))",
       NodeStyle::Bare},
      {"array pin", forms, Rule::connection_endpoint, 0,
       "connection_endpoint'u1.d[3]'(pin_ref'u1.d[3]'(array_pin_ref'u1.d[3]'(instance_name'u1'(identifier'u1') "
       "pin_name'd'(identifier'd') integer'3')))"},
      {"bus", forms, Rule::connection_endpoint, 1,
       "connection_endpoint'u1.d[0:7]'(bus_endpoint'u1.d[0:7]'(instance_name'u1'(identifier'u1') "
       "pin_name'd'(identifier'd') integer'0' integer'7'))"},
      {"instance pin", forms, Rule::connection_endpoint, 2,
       "connection_endpoint'u1.d'(pin_ref'u1.d'(instance_pin_ref'u1.d'(instance_name'u1'(identifier'u1') "
       "pin_name'd'(identifier'd'))))"},
      {"bare name", forms, Rule::connection_endpoint, 3,
       "connection_endpoint'gnd'(pin_ref'gnd'(bare_name'gnd'(identifier'gnd')))"},
      {"bulk with a trailing comma", forms, Rule::connection_endpoint, 4,
       "connection_endpoint'[u1, u2,].vcc'(bulk_endpoint'[u1, u2,].vcc'(instance_name'u1'(identifier'u1') "
       "instance_name'u2'(identifier'u2') pin_name'vcc'(identifier'vcc')))"},
      {"spaced bus", in_connections("u1 . d [ 7 : 0 ] -> [ a ] . p"), Rule::bus_endpoint, 0,
       "bus_endpoint'u1 . d [ 7 : 0 ]'(instance_name'u1'(identifier'u1') pin_name'd'(identifier'd') integer'7' "
       "integer'0')"},
      {"spaced bulk", in_connections("u1 . d [ 7 : 0 ] -> [ a ] . p"), Rule::bulk_endpoint, 0,
       "bulk_endpoint'[ a ] . p'(instance_name'a'(identifier'a') pin_name'p'(identifier'p'))"},
      {"via point", in_connections("a.p -> b.q via: (1, -2)"), Rule::via_clause, 0,
       "via_clause'via: (1, -2)'(via_point'(1, -2)'(signed_integer'1' signed_integer'-2'))"},
      {"equality chain with a note", in_bundles("a == b note: \"n\""), Rule::connection_stmt, 0,
       "connection_stmt(connection_chain_eq(connection_endpoint(pin_ref(bare_name(identifier))) "
       "connection_endpoint(pin_ref(bare_name(identifier)))) inline_note_prop(string_literal))",
       NodeStyle::Bare},
      {"equality chain in a connections block", in_connections("a == b"), Rule::connection_chain_eq, 0,
       "connection_chain_eq'a == b'(connection_endpoint'a'(pin_ref'a'(bare_name'a'(identifier'a'))) "
       "connection_endpoint'b'(pin_ref'b'(bare_name'b'(identifier'b'))))"},
      {"arrow chain in a bundles block", in_bundles("a -> b"), Rule::connection_chain, 0,
       "connection_chain'a -> b'(connection_endpoint'a'(pin_ref'a'(bare_name'a'(identifier'a'))) "
       "connection_endpoint'b'(pin_ref'b'(bare_name'b'(identifier'b'))))"},
  };
  run_shapes(cases);
}

// A two-endpoint chain runs on through the trailing comment, while a three-endpoint chain ends at
// its last endpoint. In both cases the statement keeps the comment. A note ends the statement at
// its closing quote, which leaves the comment outside.
TEST(Connections, NodeEnds) {
  // With two statements on one line, the first keeps the blanks up to the second, as in "a -> b
  // ". One via point keeps the trailing comment, but two via points stop at the last parenthesis.
  const NodeTextCase cases[] = {
      {"statement keeps its comment", in_connections("a -> b // c"), Rule::connection_stmt, 0, "a -> b // c"},
      {"two-endpoint chain keeps blanks and comment", in_connections("a -> b // c"), Rule::connection_chain, 0,
       "a -> b // c"},
      {"three-endpoint chain ends at its endpoint", in_connections("a -> b -> c // x"), Rule::connection_chain, 0,
       "a -> b -> c"},
      {"three-endpoint statement keeps the comment", in_connections("a -> b -> c // x"), Rule::connection_stmt, 0,
       "a -> b -> c // x"},
      {"three-endpoint equality chain", in_bundles("a == b == c // x"), Rule::connection_chain_eq, 0, "a == b == c"},
      {"two statements on a line, first", in_connections("a -> b  c -> d"), Rule::connection_stmt, 0, "a -> b  "},
      {"two statements on a line, second", in_connections("a -> b  c -> d"), Rule::connection_stmt, 1, "c -> d"},
      {"one via point keeps the comment", in_connections("a -> b via: (1, 2) // c"), Rule::via_clause, 0,
       "via: (1, 2) // c"},
      {"two via points end at the parenthesis", in_connections("a -> b via: (0,0), ( 1 , 1 ) // c"),
       Rule::via_clause, 0, "via: (0,0), ( 1 , 1 )"},
      {"statement after two via points", in_connections("a -> b via: (0,0), ( 1 , 1 ) // c"), Rule::connection_stmt,
       0, "a -> b via: (0,0), ( 1 , 1 ) // c"},
      {"statement ending with a note", in_connections("a -> b via: (0, 0) note: \"n\" // c"), Rule::connection_stmt,
       0, "a -> b via: (0, 0) note: \"n\""},
  };
  run_node_texts(cases);
}

// The expected lists show what was tried at the failure point. After an arrow chain: a via clause,
// a note or a new statement. After an == chain: only a note or a new statement, so via follows
// arrow chains only. After a note: only a new statement.
TEST(Connections, Failures) {
  // A chain needs at least two endpoints, so a lone endpoint, or a bracket list without its .pin,
  // fails at the statement start. A line end right after "a." fails where the pin identifier
  // should be. Endpoints take no signed net names such as +5V. Via points take only integer pairs
  // with a comma between them, and no comma after the last pair.
  const FailCase cases[] = {
      {"operator at the line end", in_connections("a.p ->¦"), "connection_endpoint"},
      {"line break inside an endpoint", in_connections("a.¦"), "identifier"},
      {"single endpoint", in_connections("¦a.p"), "connection_stmt"},
      {"single endpoint in bundles", in_bundles("¦a.bus"), "connection_stmt"},
      {"bracket list without pin", in_connections("¦[a, b]"), "connection_stmt"},
      {"operators mixed after an arrow", in_connections("a.p -> b.q ¦== c.r"),
       "inline_note_prop, connection_stmt, via_clause"},
      {"via with a spaced colon", in_connections("a -> b ¦via : (1, 2)"),
       "inline_note_prop, connection_stmt, via_clause"},
      {"misspelt via", in_connections("a -> b ¦vias: (1, 2)"), "inline_note_prop, connection_stmt, via_clause"},
      {"operators mixed after an equality", in_bundles("a == b ¦-> c"), "inline_note_prop, connection_stmt"},
      {"via after an equality chain", in_bundles("a == b ¦via: (1, 2)"), "inline_note_prop, connection_stmt"},
      {"via after the note", in_connections("a -> b note: \"n\" ¦via: (1, 2)"), "connection_stmt"},
      {"fraction in a via point", in_connections("a -> b via: ¦(1.5, 2)"), "via_point"},
      {"via point without comma", in_connections("a -> b via: ¦(1 2)"), "via_point"},
      {"comma after the last via point", in_connections("a -> b via: (1, 2), ¦"), "via_point"},
      {"index bracket left open", in_connections("x -> a.d[¦3"), "identifier"},
      // The array index and the bulk list after the "[" are both tried at the line end.
      {"empty index bracket left open", in_connections("x -> a.d[¦"), "identifier, integer"},
      {"signed net name as endpoint", in_connections("a -> ¦+5V"), "connection_endpoint"},
      {"signed net name first", in_connections("¦+5V -> a"), "connection_stmt"},
  };
  run_failures(cases);
}

}  // namespace
}  // namespace vorn::test::module
