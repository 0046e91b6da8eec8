// Branches of the file builder that the grammar never produces, driven with hand-built nodes.
#include "hand_tree.hpp"
#include "syntax/build_file.hpp"

#include <gtest/gtest.h>

namespace vorn {
namespace {

using test::hand_tree;

// A use statement with no child is reported as E002 at its own span and adds nothing to uses,
// while the header is still built.
TEST(BuildFileHand, UseWithoutPathIsE002AndNoStatement) {
  constexpr std::string_view text = "library {\n}\nuse\n";
  ParseTree tree = hand_tree(text, {{Rule::file, 0, 16,
                                     {{Rule::library_header, 0, 11, {}},
                                      {Rule::use_stmt, 12, 16, {}},
                                      {Rule::library_header, 0, 11, {}},  // a second header
                                      {Rule::EOI, 16, 16, {}}}}});
  LineIndex lines = LineIndex::build(text);
  AstFile ast;
  std::vector<SourceDiagnostic> diagnostics;
  build_file(ParseNode(&tree, 0).children(), lines, ast, diagnostics);
  EXPECT_TRUE(ast.uses.empty());
  ASSERT_EQ(diagnostics.size(), 1u);
  EXPECT_EQ(diagnostics[0], (SourceDiagnostic{"missing use path", std::string("E002"),
                                              Span{12, 16, 3, 1}, 0, FindingKind::Other}));
  ASSERT_TRUE(ast.library);
  // Both headers carry the span 0 to 11, so this shows that a header was recorded, not which one.
  EXPECT_EQ(ast.library->span, (Span{0, 11, 1, 1}));
}

TEST(BuildFileHand, QuotedUseWithoutInnerHasEmptyFilePath) {
  constexpr std::string_view text = "use \"\"\n";
  // The quoted path has no inner string node, yet the use is still read as a file import, with an
  // empty path rather than none.
  ParseTree tree = hand_tree(text, {{Rule::use_stmt, 0, 7, {{Rule::use_string_path, 4, 6, {}}}}});
  LineIndex lines = LineIndex::build(text);
  std::vector<SourceDiagnostic> diagnostics;
  auto use = build_use_stmt(ParseNode(&tree, 0), lines, diagnostics);
  ASSERT_TRUE(use);
  EXPECT_EQ(use->file_path, std::optional<std::string>(""));
  // With no inner node to measure, the path span falls back to the span of the whole statement.
  EXPECT_EQ(use->path_span, use->span);
  EXPECT_TRUE(diagnostics.empty());
}

TEST(BuildFileHand, PathWithoutSegmentsKeepsItsOwnEnd) {
  // Only an import list and a stray identifier: no segment to end the path or to move into names.
  constexpr std::string_view text = "use {x} y\n";
  // The use_path (4 to 9) holds only an import list with identifier "x" (5 to 6) and a stray
  // identifier "y" (8 to 9).
  ParseTree tree = hand_tree(
      text, {{Rule::use_stmt, 0, 10,
              {{Rule::use_path, 4, 9,
                {{Rule::use_import_list, 4, 7, {{Rule::identifier, 5, 6, {}}}}, {Rule::identifier, 8, 9, {}}}}}}});
  LineIndex lines = LineIndex::build(text);
  std::vector<SourceDiagnostic> diagnostics;
  auto use = build_use_stmt(ParseNode(&tree, 0), lines, diagnostics);
  ASSERT_TRUE(use);
  EXPECT_TRUE(use->path.empty());
  EXPECT_EQ(use->names, std::vector<std::string>{"x"});
  // No segment ends the path, so its span stays the use_path node's own, offset 4 to 9 at column
  // 5, and "y" is not taken as a name.
  EXPECT_EQ(use->path_span, (Span{4, 9, 1, 5}));
  EXPECT_EQ(use->file_path, std::nullopt);

  // Nothing at all under the path: no names either, and no panic.
  ParseTree bare = hand_tree(text, {{Rule::use_stmt, 0, 10, {{Rule::use_path, 4, 9, {}}}}});
  use = build_use_stmt(ParseNode(&bare, 0), lines, diagnostics);
  ASSERT_TRUE(use);
  EXPECT_TRUE(use->path.empty());
  EXPECT_TRUE(use->names.empty());
}

TEST(BuildFileHand, HeaderFieldWithoutValueOrOfOtherRuleIsIgnored) {
  constexpr std::string_view text = "name \"a\"";
  // The first field has a name but no value, and the identifier after it is of another rule; both
  // are passed over, and only the third field, whose string literal spans 5 to 8, is read.
  ParseTree tree = hand_tree(text, {{Rule::library_header, 0, 8,
                                     {{Rule::library_field, 0, 4, {{Rule::identifier, 0, 4, {}}}},
                                      {Rule::identifier, 0, 4, {}},
                                      {Rule::library_field, 0, 8,
                                       {{Rule::identifier, 0, 4, {}}, {Rule::string_literal, 5, 8, {}}}}}}});
  LineIndex lines = LineIndex::build(text);
  LibraryHeader header = build_library_header(ParseNode(&tree, 0), lines);
  // The value loses its quotes; no field sets a version, so the version stays empty.
  EXPECT_EQ(header.name, "a");
  EXPECT_EQ(header.version, std::nullopt);
}

// Findings follow the items in source order: the module's "E010" before the symbol's one finding.
TEST(BuildFileHand, ModuleFindingsBeforeALaterSymbolsFinding) {
  constexpr std::string_view text = "module M { connections { x } }\nsymbol S { draw { } }";
  // The module holds a connection statement with no child, and the symbol's draw block holds a
  // command with no child.
  ParseTree tree = hand_tree(
      text, {{Rule::file, 0, 52,
              {{Rule::module_def, 0, 30,
                {{Rule::module_element, 11, 28,
                  {{Rule::connections_block, 11, 28, {{Rule::connection_stmt, 25, 26, {}}}}}}}},
               {Rule::symbol_def, 31, 52,
                {{Rule::sym_draw_block, 42, 50, {{Rule::draw_command, 49, 49, {}}}}}},
               {Rule::EOI, 52, 52, {}}}}});
  LineIndex lines = LineIndex::build(text);
  AstFile ast;
  std::vector<SourceDiagnostic> diagnostics;
  build_file(ParseNode(&tree, 0).children(), lines, ast, diagnostics);
  EXPECT_EQ(ast.modules.size(), 1u);
  // The symbol with the empty draw command is dropped from symbols, while the module with the bad
  // statement is kept.
  EXPECT_TRUE(ast.symbols.empty());
  // The symbol's finding has a default span, whereas E010 points at the statement, from offset 25
  // to 26 at column 26.
  EXPECT_EQ(diagnostics, (std::vector<SourceDiagnostic>{
                             {"empty connection statement", std::string("E010"), Span{25, 26, 1, 26}, 0, FindingKind::Other},
                             {"empty draw command", std::string("E_SYM_GRAMMAR"), Span{}, 0, FindingKind::Other}}));
}

}  // namespace
}  // namespace vorn
