// Lexical rules, the implicit skip and the file rule.
#include <gtest/gtest.h>

#include "grammar/grammar.hpp"

namespace vorn {
namespace {

// "rule[start,end](children)" of the nodes in [from, to).
std::string show(const ParseTree& t, std::uint32_t from, std::uint32_t to) {
  std::string out;
  // Steps from sibling to sibling: each node's next is the index just past its whole subtree, so a
  // node's children come right after it in the array.
  for (std::uint32_t i = from; i < to; i = t.tree.nodes[i].next) {
    const peg::Node& n = t.tree.nodes[i];
    if (!out.empty()) out += " ";
    out += std::string(rule_name(static_cast<Rule>(n.rule))) + "[" + std::to_string(n.start()) +
           "," + std::to_string(n.end()) + "]";
    // A node has children when next leaves room after it, and those children are the range i+1 up
    // to next, printed recursively. For the empty file, node 0 is file with next 2 and node 1 is
    // EOI, which gives file[0,0](EOI[0,0]).
    if (i + 1 < n.next) out += "(" + show(t, i + 1, n.next) + ")";
  }
  return out;
}

// The tree, or "error@P: expected ..." with the expected rules.
std::string run(Rule entry, std::string_view text) {
  auto result = GrammarParser::parse(entry, text);
  // A successful parse prints the whole node array, starting from the root at index 0.
  if (auto* t = std::get_if<ParseTree>(&result))
    return show(*t, 0, static_cast<std::uint32_t>(t->tree.nodes.size()));
  const SyntaxError& e = std::get<SyntaxError>(result);
  std::string out = "error@" + std::to_string(e.position) + ":";
  // Expected rules are listed space separated after the position, in the order the error holds
  // them.
  for (Rule r : e.expected) out += " " + std::string(rule_name(r));
  return out;
}

// One table row: the rule to start parsing from, the input, and the exact string that run must
// return.
struct Case {
  Rule entry;
  const char* text;
  const char* want;
};

// EXPECT_EQ keeps going after a mismatch, so one test reports every failing row, each tagged with
// its entry rule and quoted input.
void check(std::initializer_list<Case> cases) {
  for (const Case& c : cases)
    EXPECT_EQ(run(c.entry, c.text), c.want) << rule_name(c.entry) << " on \"" << c.text << "\"";
}

// Texts with no declarations parse to a lone EOI. That covers \n, \r and \r\n line ends, spaces,
// tabs and // comments. \f and \v are refused, and /// starts a doc comment that needs a
// declaration after it.
TEST(Lexical, BlankAndCommentOnlyTexts) {
  check({
      {Rule::file, "", "file[0,0](EOI[0,0])"},
      {Rule::file, "\n\n \t\n", "file[0,5](EOI[5,5])"},
      {Rule::file, "// a\n////\n\t// b //\n//// four\r\n// last", "file[0,37](EOI[37,37])"},
      {Rule::file, "//", "file[0,2](EOI[2,2])"},
      {Rule::file, "\r\r\n\r", "file[0,4](EOI[4,4])"},
      {Rule::file, "///", "error@0: file"},
      {Rule::file, "\n///", "error@1: EOI library_header use_stmt doc_comment"},
      {Rule::file, "\f", "error@0: file"},
      {Rule::file, "part A {}\vpart B {}", "error@9: EOI use_stmt doc_comment"},
      {Rule::file, "part A {}\n\fpart B {}", "error@10: EOI use_stmt doc_comment"},
  });
}

// A doc comment becomes a leading child of the declaration that follows it, so a blank line or the
// end of input after one is an error. A library header is accepted only before every other item.
TEST(Lexical, DocCommentsAndDeclarations) {
  check({
      // four slashes are an ordinary comment: the declaration starts after it
      {Rule::file, "////\npart A {}", "file[0,14](part_def[5,14](type_name[10,11]) EOI[14,14])"},
      // three slashes and text become the first child, line end included
      {Rule::file, "/// R\r\npart A {}",
       "file[0,16](part_def[0,16](doc_comment[0,7] type_name[12,13]) EOI[16,16])"},
      {Rule::file, "/// a // b\n///\nmodule M {}",
       "file[0,26](module_def[0,26](doc_comment[0,11] doc_comment[11,15] type_name[22,23]) EOI[26,26])"},
      {Rule::file, "/// a\n\npart A {}", "error@6: doc_comment"},
      {Rule::file, "part A {}\n/// a", "error@10: EOI use_stmt doc_comment"},
      // two declarations on one line, a use statement after a part: text order
      {Rule::file, "part A {} bundle B {}",
       "file[0,21](part_def[0,9](type_name[5,6]) bundle_def[10,21](type_name[17,18]) EOI[21,21])"},
      {Rule::file, "part A {}\nuse x\n",
       "file[0,16](part_def[0,9](type_name[5,6]) use_stmt[10,16](use_path[14,15](use_segment[14,15]("
       "identifier[14,15]))) EOI[16,16])"},
      // a library header only once and first
      {Rule::file, "\n// c\nlibrary {}\n",
       "file[0,17](library_header[6,16] EOI[17,17])"},
      {Rule::file, "library {}\nlibrary {}", "error@11: EOI use_stmt doc_comment"},
      {Rule::file, "part A {}\nlibrary {}", "error@10: EOI use_stmt doc_comment"},
  });
}

// Token rules used directly as entry points may match a prefix and stop. identifier does so on
// "_a1 b", and number does so on "12.a", where ".a" is not a fraction and is left over. A doc
// comment needs a line end after it.
TEST(Lexical, Tokens) {
  check({
      {Rule::identifier, "_a1 b", "identifier[0,3]"},
      {Rule::identifier, "1a", "error@0: identifier"},
      {Rule::type_name, "Ab_9", "type_name[0,4]"},
      {Rule::type_name, "ab", "error@0: type_name"},
      {Rule::type_name, "_A", "error@0: type_name"},
      {Rule::integer, "007x", "integer[0,3]"},
      {Rule::integer, "-1", "error@0: integer"},
      {Rule::signed_integer, "-12", "signed_integer[0,3]"},
      {Rule::signed_integer, "- 12", "error@0: signed_integer"},
      {Rule::float_literal, "1.5", "float_literal[0,3]"},
      {Rule::float_literal, "1.", "error@0: float_literal"},
      {Rule::float_literal, ".5", "error@0: float_literal"},
      {Rule::number, "-1.25", "number[0,5]"},
      {Rule::number, "- 1", "error@0: number"},
      {Rule::number, "12.a", "number[0,2]"},
      {Rule::string_literal, R"("a\")", "string_literal[0,4]"},
      {Rule::string_literal, "\"a\nb\"", "error@0: string_literal"},
      {Rule::string_literal, "\"a", "error@0: string_literal"},
      {Rule::string_literal, "\"\xC3\xA9\"", "string_literal[0,4]"},
      {Rule::doc_comment, "/// x", "error@0: doc_comment"},
      {Rule::doc_comment, "///\r", "doc_comment[0,4]"},
  });
}

TEST(Lexical, SkipBetweenItems) {
  check({
      // spaces, tabs and comments between items, never line ends
      // a failed literal is not recorded: the error stays where `file` began
      {Rule::file, "part\tA /*x*/ {}", "error@0: file"},
      {Rule::file, "part A // c\n{}", "error@0: file"},
      {Rule::file, "part A { // c\n}",
       "file[0,15](part_def[0,15](type_name[5,6]) EOI[15,15])"},
      {Rule::file, "part A {}  // c", "file[0,15](part_def[0,9](type_name[5,6]) EOI[15,15])"},
  });
}

}  // namespace
}  // namespace vorn
