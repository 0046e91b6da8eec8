/*
 * Tests the small text helpers over parse nodes. doc_line and symbol_doc_line strip doc-comment
 * lines. first_child_text and next_string_literal read child texts from a tree laid out by hand.
 */
#include "syntax/node_text.hpp"

#include "hand_tree.hpp"

#include <gtest/gtest.h>

namespace vorn {
namespace {

using test::hand_tree;

// Both helpers trim the blanks around the text, the no-break space included, and drop the line
// break, \r\n as well as \n. A bare marker with nothing after it gives an empty line.
TEST(TextFunctions, DocLines) {
  struct Case {
    std::string_view in, part, symbol;
  } cases[] = {
      {"///   Two words  \n", "Two words", "Two words"},
      {"//////x\r\n", "x", "x"},
      {"////x\n", "/x", "x"},  // groups of three for parts, every slash for symbols
      {"/// \u00A0a\u00A0\n", "a", "a"},
      {"///\n", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(doc_line(c.in), c.part) << c.in;
    EXPECT_EQ(symbol_doc_line(c.in), c.symbol) << c.in;
  }
}

TEST(TextFunctions, ChildTexts) {
  //                           0123456789012345678
  constexpr std::string_view text = "k x \"one\" \"two\"";
  // One library_field covers all 15 bytes, with two identifiers and two string literals as its
  // children. Because nodes are stored in pre-order, node 1 is the first identifier.
  ParseTree tree = hand_tree(text, {{Rule::library_field, 0, 15,
                                      {{Rule::identifier, 0, 1, {}},
                                       {Rule::identifier, 2, 3, {}},
                                       {Rule::string_literal, 4, 9, {}},
                                       {Rule::string_literal, 10, 15, {}}}}});
  ParseNode field(&tree, 0);
  EXPECT_EQ(first_child_text(field), "k");
  EXPECT_EQ(first_child_text(ParseNode(&tree, 1)), "");  // no children

  auto children = field.children();
  auto it = children.begin();
  // next_string_literal passes over the identifiers and returns a literal's text without its
  // quotes, leaving the iterator past that child. After the last literal it gives nullopt with the
  // iterator at end.
  EXPECT_EQ(next_string_literal(it, children.end()), "one");
  EXPECT_EQ(next_string_literal(it, children.end()), "two");
  EXPECT_EQ(next_string_literal(it, children.end()), std::nullopt);
  EXPECT_TRUE(it == children.end());
}

}  // namespace
}  // namespace vorn
