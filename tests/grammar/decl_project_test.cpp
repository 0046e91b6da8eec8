// Project files, parsed from project_file.
#include <gtest/gtest.h>

#include <string>

#include "grammar/grammar.hpp"
#include "tree_text.hpp"

namespace vorn::test {
namespace {

// The fixture is parsed from Rule::project_file, and the whole tree is compared in Bare style.
// After the plain fields, the project block holds one each of the libraries, defaults, style,
// grid, routing and drc blocks, in that order.
TEST(DeclProject, FixtureWithEveryBlock) {
  const std::string text = read_fixture("decl/every_block.vproj");
  auto result = GrammarParser::parse(Rule::project_file, text);
  ASSERT_TRUE(std::holds_alternative<ParseTree>(result))
      << format_syntax_error(std::get<SyntaxError>(result));
  const ParseTree& tree = std::get<ParseTree>(result);

  const std::string string_field = "project_field(simple_field(identifier string_literal))";
  // Shape of a decimal number with a unit suffix, such as 0.2mm.
  const std::string mm = "si_value(float_literal si_unit_combined)";
  const std::string flag = "drc_field(identifier bool_literal)";
  EXPECT_EQ(tree_text(tree, NodeStyle::Bare),
            "project_file(project_block(" + repeat(string_field, 3) +
                " project_field(simple_field(identifier identifier))"
                " project_field(simple_field(identifier si_value(integer si_unit_combined)))"
                " project_field(simple_field(identifier float_literal))"
                " project_field(libraries_block("
                "library_entry(identifier simple_field(identifier string_literal)) "
                "library_entry(identifier simple_field(identifier string_literal) "
                "simple_field(identifier integer))))"
                " project_field(defaults_block(simple_field(identifier string_literal) "
                "simple_field(identifier " +
                mm +
                ")))"
                " project_field(style_block(simple_field(identifier string_literal) "
                "simple_field(identifier " +
                mm +
                ")))"
                " project_field(grid_block(simple_field(identifier float_literal) "
                "simple_field(identifier identifier)))"
                " project_field(routing_block(routing_field(identifier bool_literal) "
                "routing_field(identifier " +
                mm +
                ") routing_field(identifier integer) routing_field(identifier identifier)))"
                " project_field(drc_block(" +
                repeat(flag, 5) + "))) EOI)");

  // The file node spans the whole text, and the EOI node below is empty, starting and ending at
  // text.size().
  ParseNode file = *top_nodes(tree).begin();
  EXPECT_EQ(file.start(), 0u);
  EXPECT_EQ(file.end(), text.size());
  auto block = find_node(tree, Rule::project_block);
  ASSERT_TRUE(block);
  EXPECT_EQ(block->start(), text.find("project {"));
  EXPECT_EQ(block->end(), text.size() - 1);  // the closing brace, before the final line end
  auto eoi = find_node(tree, Rule::EOI);
  ASSERT_TRUE(eoi);
  EXPECT_EQ(tree_text(*eoi),
            "EOI[" + std::to_string(text.size()) + ".." + std::to_string(text.size()) + "]");

  EXPECT_EQ(render_node(Rule::project_file, text, Rule::simple_field, 0),
            "simple_field'name: \"demo\"'(identifier'name' string_literal'\"demo\"')");
  // Index 1 is the second library entry. Its slice keeps the inner line ends and indentation and
  // ends at its closing brace.
  EXPECT_EQ(render_node(Rule::project_file, text, Rule::library_entry, 1),
            "library_entry'shared: {\\n            path: \"~/vorn/libs\"\\n            revision: "
            "3\\n        }'("
            "identifier'shared' simple_field'path: \"~/vorn/libs\"'(identifier'path' "
            "string_literal'\"~/vorn/libs\"') "
            "simple_field'revision: 3'(identifier'revision' integer'3'))");
  // Index 1 is the routing clearance, where 0.2mm splits into float_literal 0.2 and
  // si_unit_combined mm.
  EXPECT_EQ(
      render_node(Rule::project_file, text, Rule::routing_field, 1),
      "routing_field'clearance: 0.2mm'(identifier'clearance' si_value'0.2mm'(float_literal'0.2' "
      "si_unit_combined'mm'))");
  EXPECT_EQ(render_node(Rule::project_file, text, Rule::drc_field, 1),
            "drc_field'check_power: false'(identifier'check_power' bool_literal'false')");
}

// In the offset cases, "project {}" covers 0..10 with an empty EOI at 10. With leading text, "\n",
// "  // lead", "\n" and "\t" take 12 characters, so the block spans 12..22, and the tail comment
// plus two line ends bring the end to 33.
TEST(DeclProject, Shapes) {
  // On one line, "3 max_distance" lets "3 m" become an SI value with prefix m, leaving
  // "ax_distance" as the next key; line ends keep the two fields apart. A plain field reads true
  // as an identifier, while routing and drc fields read it as bool_literal.
  expect_shapes(
      Rule::project_file,
      {
          {"empty block", "project {}", Rule::project_file, 0,
           "project_file[0..10](project_block[0..10] EOI[10..10])", NodeStyle::Offsets},
          {"blank lines, comments and indentation around the block",
           "\n  // lead\n\tproject {}  // tail\n\n", Rule::project_file, 0,
           "project_file[0..33](project_block[12..22] EOI[33..33])", NodeStyle::Offsets},
          {"fields on one line", "project { name: \"a\" version: \"b\" }", Rule::project_block, 0,
           "project_block(project_field(simple_field(identifier string_literal)) "
           "project_field(simple_field(identifier string_literal)))",
           NodeStyle::Bare},
          {"a prefix letter after a bare number completes an SI value",
           "project { routing { max_crossings: 3 max_distance: 5 } }", Rule::routing_block, 0,
           "routing_block'routing { max_crossings: 3 max_distance: 5 }'("
           "routing_field'max_crossings: 3 m'(identifier'max_crossings' si_value'3 m'(integer'3' "
           "si_prefix'm')) "
           "routing_field'ax_distance: 5'(identifier'ax_distance' integer'5'))"},
          {"fields on separate lines are not affected",
           "project {\n  routing {\n    max_crossings: 3\n    max_distance: 5\n  }\n}\n",
           Rule::routing_block, 0,
           "routing_block'routing {\\n    max_crossings: 3\\n    max_distance: 5\\n  }'("
           "routing_field'max_crossings: 3'(identifier'max_crossings' integer'3') "
           "routing_field'max_distance: 5'(identifier'max_distance' integer'5'))"},
          {"block keywords as plain keys", "project { libraries: \"x\" gridsize: 5 drc: on }",
           Rule::project_block, 0,
           "project_block(project_field(simple_field(identifier string_literal)) "
           "project_field(simple_field(identifier integer)) project_field(simple_field(identifier "
           "identifier)))",
           NodeStyle::Bare},
          {"a key that begins with a block keyword", "project { gridsize: 5 }", Rule::project_field,
           0,
           "project_field'gridsize: 5'(simple_field'gridsize: 5'(identifier'gridsize' "
           "integer'5'))"},
          {"true is a name in a plain field",
           "project { a: true routing { b: true } drc { c: true } }", Rule::project_block, 0,
           "project_block(project_field(simple_field(identifier identifier)) "
           "project_field(routing_block(routing_field(identifier bool_literal))) "
           "project_field(drc_block(drc_field(identifier bool_literal))))",
           NodeStyle::Bare},
          {"several fields of a library entry on one line",
           "project { libraries { lib: { path: \"a\" version: \"1\" } } }", Rule::library_entry, 0,
           "library_entry(identifier simple_field(identifier string_literal) "
           "simple_field(identifier string_literal))",
           NodeStyle::Bare},
          {"empty nested blocks",
           "project {\n  libraries {}\n  defaults {}\n  style {}\n  grid {}\n  routing {}\n  drc "
           "{}\n}",
           Rule::project_block, 0,
           "project_block(project_field(libraries_block) project_field(defaults_block) "
           "project_field(style_block) "
           "project_field(grid_block) project_field(routing_block) project_field(drc_block))",
           NodeStyle::Bare},
      });
}

TEST(DeclProject, Failures) {
  // The values a plain field accepts. Routing fields take bool_literal in place of string_literal,
  // as the next list shows.
  const std::string no_value = "si_value, identifier, integer, float_literal, string_literal";
  const std::string no_routing_value = "si_value, identifier, integer, float_literal, bool_literal";
  // In "true¦ish", true matches as a prefix and ish is then tried as the next routing field. The
  // opening brace must share its line with project, and only one project block is allowed before
  // EOI.
  expect_failures(
      Rule::project_file,
      {
          {"empty text", "¦", "project_block"},
          {"another word first", "\n// c\n  ¦config {}\n", "project_block"},
          {"brace on the next line", "¦project\n{}\n", "project_block"},
          {"missing closing brace", "project {\n  name: \"x\"\n¦", "project_field"},
          {"a second block", "project {}\n¦project {}\n", "EOI"},
          {"comma between fields", "project { name: \"a\"¦, version: \"b\" }", "project_field"},
          {"key without colon", "project {\n  ¦name \"x\"\n}\n", "project_field"},
          {"defaults entry without colon", "project {\n  defaults {\n    ¦size 5\n  }\n}\n",
           "simple_field"},
          {"selector rule in style", "project {\n  style {\n    ¦* { color: red }\n  }\n}\n",
           "identifier"},
          {"named selector rule in style",
           "project {\n  style {\n    ¦wire { color: red }\n  }\n}\n", "simple_field"},
          {"no value", "project {\n  name:¦\n}\n", no_value},
          {"comma as value", "project { grid { size: ¦, } }", no_value},
          {"no routing value", "project {\n  routing {\n    clearance: ¦,\n  }\n}\n",
           no_routing_value},
          {"quoted routing value", "project { routing { x: ¦\"q\" } }", no_routing_value},
          {"drc value that is no boolean", "project {\n  drc {\n    check_power: ¦yes\n  }\n}\n",
           "bool_literal"},
          {"library without braces", "project {\n  libraries {\n    ¦local: \"./lib\"\n  }\n}\n",
           "library_entry"},
          {"word that begins with true", "project {\n  routing {\n    auto: true¦ish\n  }\n}\n",
           "routing_field"},
          {"unit without prefix", "project {\n  grid {\n    size: 5¦V\n  }\n}\n",
           "si_unit_combined, si_prefix, simple_field"},
      });
}

// "  name:" is seven characters, so column 8 is the line end. The expected rules are joined with
// commas, with "or" before the last one.
TEST(DeclProject, StandardTextOfAMissingValue) {
  EXPECT_EQ(error_text(Rule::project_file, "project {\n  name:\n}\n"),
            " --> 2:8\n"
            "  |\n"
            "2 |   name:␊\n"
            "  |        ^---\n"
            "  |\n"
            "  = expected si_value, identifier, integer, float_literal, or string_literal");
}

}  // namespace
}  // namespace vorn::test
