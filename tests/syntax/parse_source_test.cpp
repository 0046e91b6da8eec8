/*
 * Tests parse_source, the whole-text entry, and its two helpers. blank_version_headers turns
 * version header lines into blanks of the same byte length. find_resume_point picks where parsing
 * starts again after a syntax error. The entry tests cover the single E001 diagnostic, recovery
 * after an error, whole-text spans and columns of use statements, and library headers. They also
 * check that building item by item while parsing gives the same AST and diagnostics as building
 * from the full tree.
 */
#include "syntax/parse_source.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "grammar/grammar.hpp"
#include "syntax/build_file.hpp"

namespace vorn {
namespace {

// ---- Version header blanking ----

TEST(BlankVersionHeaders, SameLengthAndLineEnds) {
  struct Case {
    std::string_view text;
    std::string_view blanked;
  } cases[] = {
      {"# vorn-version: 0.6.0\nuse a\n", "                     \nuse a\n"},
      {"#vorn-version:1", "               "},  // last line without a line break
      {" \t# \tvorn-version: 1\r\nuse a\r\n", "                    \r\nuse a\r\n"},
      {"use a\n# vorn-version: 1\n# vorn-version: 2\nuse b\n",
       "use a\n                 \n                 \nuse b\n"},
      // Unicode white space before the "#" counts; the copy keeps the byte count.
      {"\u00A0#\u2003vorn-version: 1\n", "                     \n"},
      {"# vorn-version: 1\r\r\n", "                 \r\r\n"},
      // Not header lines: kept as written.
      {"## vorn-version: 1\n", "## vorn-version: 1\n"},
      {"# hello vorn-version: 1\n", "# hello vorn-version: 1\n"},
      {"# vorn-version 1\n", "# vorn-version 1\n"},
      {"use a # vorn-version: 1\n", "use a # vorn-version: 1\n"},
      {"", ""},
  };
  for (const Case& c : cases) {
    // No copy stands for the text as written, and is what a text without header lines gets.
    const std::optional<std::string> copy = blank_version_headers(c.text);
    // A copy is expected exactly when the text holds a header line, read off here as the expected
    // text differing from the input.
    EXPECT_EQ(copy.has_value(), c.blanked != c.text) << c.text;
    const std::string blanked = copy.value_or(std::string(c.text));
    EXPECT_EQ(blanked, c.blanked) << c.text;
    // The byte count must not change, so every later offset still points at the same byte. In the
    // Unicode case the no-break space is two bytes and the em space three, so that 21-byte header
    // becomes 21 blanks.
    ASSERT_EQ(blanked.size(), c.text.size());
    // Line breaks, a lone \r included, stay where they were, so the line numbers after a blanked
    // header are unchanged.
    for (std::size_t i = 0; i < blanked.size(); ++i) {
      bool is_break = c.text[i] == '\n' || c.text[i] == '\r';
      if (is_break) {
        EXPECT_EQ(blanked[i], c.text[i]) << c.text << " @" << i;
      }
    }
  }
}

// ---- Resume scan ----

TEST(FindResumePoint, Table) {
  // error is the byte offset of the error. resume is the offset where parsing starts again, or
  // nullopt when no resume point is found.
  struct Case {
    const char* what;
    std::string_view text;
    std::uint64_t error;
    std::optional<std::uint64_t> resume;
  } cases[] = {
      {"line at depth 0 starting with module",
       "part A { !\n}\nmodule B {\n}\n", 9, 13},
      {"closing braces first on their lines are passed over",
       "part A {\n  pins {\n    x: !\n  }\n}\npart B {\n}\n", 25, 33},
      {"a line-leading { is passed over too", "!\n{\n}\nmodule M {\n}\n", 0, 6},
      {"} mid-line at depth 0, spaces after it kept", "part A { ! } use q\n", 9, 12},
      {"} then line breaks skipped", "x { ! }\r\n\r\nbundle B {\n}\n", 4, 11},
      {"nested braces after the error", "x ! { { } } }\nuse a\n", 2, 14},
      {"line breaks at depth > 0 are not looked at", "x ! {\nuse a\n}\nuse b\n", 2, 14},
      {"use and doc comment starts", "x !\n\n  \t///doc\n", 2, 8},
      {"use start", "x !\nuse a\n", 2, 4},
      {"bundle, symbol and library lines do not resume",
       "x !\nbundle B\nsymbol S\nlibrary\n", 2, std::nullopt},
      {"the keyword needs its blank", "x !\npartA\nmodule\n", 2, std::nullopt},
      {"error at the end of the text", "part A {", 8, std::nullopt},
      {"scan starts one byte after the error", "}\nuse a\n", 0, 2},
      {"resume point at the very end", "x ! }\n", 2, 6},
  };
  // Worked first case: the error is the ! at 9. The } at 11 is passed over because it stands first
  // on its line, and the scan stops at 13, where module begins.
  for (const Case& c : cases) {
    EXPECT_EQ(find_resume_point(c.text, c.error), c.resume) << c.what;
  }
}

// ---- The whole entry ----

using ParseSourceTest = ::testing::Test;

TEST_F(ParseSourceTest, EmptyText) {
  ParseResult result = parse_source("");
  // An empty text gives a default AstFile and no diagnostics.
  EXPECT_EQ(result.ast, AstFile{});
  EXPECT_TRUE(result.diagnostics.empty());
}

TEST_F(ParseSourceTest, VersionHeaderLinesReadAsBlank) {
  struct Case {
    std::string_view text;
    Span use_span;  // of the one `use` statement
  } cases[] = {
      {"# vorn-version: 0.6.0\nuse a\n", {22, 28, 2, 1}},
      {"  #  vorn-version: 0.6.0\nuse a\n", {25, 31, 2, 1}},
      {"# vorn-version: 1\r\nuse a\r\n", {19, 26, 2, 1}},
      {"\n# vorn-version: 1\nuse a\n# vorn-version: 2\n", {19, 25, 3, 1}},
      {"\n\n# vorn-version: 1\n  use a\n", {22, 28, 4, 3}},
  };
  for (const Case& c : cases) {
    ParseResult result = parse_source(c.text);
    EXPECT_TRUE(result.diagnostics.empty()) << c.text;
    ASSERT_EQ(result.ast.uses.size(), 1u) << c.text;
    EXPECT_EQ(result.ast.uses[0].span, c.use_span) << c.text;
  }
}

TEST_F(ParseSourceTest, OtherHashLinesAreSyntaxErrors) {
  // Hash lines that are not headers are left as written, so the grammar meets them and reports one
  // E001.
  for (std::string_view text : {"## vorn-version: 1\n", "# hello\n", "use a\n#vorn-version 1\n"}) {
    ParseResult result = parse_source(text);
    ASSERT_EQ(result.diagnostics.size(), 1u) << text;
    EXPECT_EQ(result.diagnostics[0].code, std::optional<std::string>("E001"));
  }
}

// E001 is compared with a direct grammar parse of the same text. The message must equal
// format_syntax_error of that error. The span is zero-length at the error offset, with a 1-based
// line and a column counted in characters.
TEST_F(ParseSourceTest, E001IsTheStandardTextAtAZeroLengthSpan) {
  struct Case {
    std::string_view text;
    Span span;
  } cases[] = {
      {"use a\nuse !\n", {10, 10, 2, 5}},
      // A 3-byte character before the error moves the column by one.
      {"library {\n name: \"\u20AC\" !\n}\n", {23, 23, 2, 12}},
      {"use a\r\npart", {11, 11, 2, 5}},
  };
  for (const Case& c : cases) {
    // Parsing directly first confirms each case really fails and gives the error that parse_source
    // must format.
    auto error = GrammarParser::parse(Rule::file, c.text);
    ASSERT_TRUE(std::holds_alternative<SyntaxError>(error)) << c.text;
    ParseResult result = parse_source(c.text);
    ASSERT_FALSE(result.diagnostics.empty());
    const SourceDiagnostic& e001 = result.diagnostics[0];
    EXPECT_EQ(e001.message, format_syntax_error(std::get<SyntaxError>(error)));
    EXPECT_EQ(e001.code, std::optional<std::string>("E001"));
    EXPECT_EQ(e001.span, c.span) << c.text;
    EXPECT_EQ(e001.severity, 0);
    EXPECT_EQ(e001.kind, FindingKind::Other);
  }
}

TEST_F(ParseSourceTest, E001MessageByteForByte) {
  // Line 10: the margin is two spaces wide; the tab before the error is kept under the caret.
  ParseResult result = parse_source("use a\n\n\n\n\n\n\n\n\nuse\t!\n");
  ASSERT_EQ(result.diagnostics.size(), 1u);
  EXPECT_EQ(result.diagnostics[0].message,
            "  --> 10:5\n"
            "   |\n"
            "10 | use\t!\n"
            "   |    \t^---\n"
            "   |\n"
            "   = expected use_string_path or identifier");
  EXPECT_EQ(result.diagnostics[0].span, (Span{18, 18, 10, 5}));
}

// Items before the resume point are lost, the broken one included; what follows it is built with
// whole-text spans.
TEST_F(ParseSourceTest, Recovery) {
  struct Case {
    const char* what;
    std::string_view text;
    std::vector<Span> use_spans;
    std::vector<std::string> items;  // parts and modules, in that order
  } cases[] = {
      {"resume at a module line, whole-text spans",
       "use lost\npart A {\n  !\n}\nmodule M {\n}\nuse x::y\n", {{37, 46, 7, 1}}, {"M"}},
      {"block and part closers passed over, resume at the next part",
       "part A {\n  pins {\n    x: !\n  }\n}\npart B {\n}\nuse q\n", {{44, 50, 8, 1}}, {"B"}},
      {"} in the middle of a line", "part A { ! } use q\n", {{13, 19, 1, 14}}, {}},
      {"only bundles and symbols after the error", "part A { !\nbundle B {\n}\nsymbol S {\n}\n",
       {}, {}},
      {"the remainder fails too", "part A { !\nuse q\nuse !\n", {}, {}},
      {"error in the last item", "part Z {\n}\nuse a\nuse b\npart A { !\n", {}, {}},
  };
  for (const Case& c : cases) {
    ParseResult result = parse_source(c.text);
    // Only the first error is reported even when the remainder fails again, as in the fifth case
    // where every later item is dropped.
    ASSERT_EQ(result.diagnostics.size(), 1u) << c.what;
    EXPECT_EQ(result.diagnostics[0].code, std::optional<std::string>("E001")) << c.what;
    std::vector<Span> spans;
    for (const UseStmt& use : result.ast.uses) spans.push_back(use.span);
    EXPECT_EQ(spans, c.use_spans) << c.what;
    std::vector<std::string> items;
    for (const PartDef& part : result.ast.parts) items.push_back(part.name);
    for (const ModuleDef& module : result.ast.modules) items.push_back(module.name);
    EXPECT_EQ(items, c.items) << c.what;
    // No case keeps a bundle or a symbol, not even the fourth, where both follow the error.
    EXPECT_TRUE(result.ast.bundles.empty() && result.ast.symbols.empty()) << c.what;
  }
}

TEST_F(ParseSourceTest, SecondParseKeepsHeaderLinesAndUsesWholeTextColumns) {
  // The remainder's header line is not blanked, so it fails silently.
  ParseResult failed = parse_source("part A { !\nuse a\n# vorn-version: 1\n");
  EXPECT_EQ(failed.diagnostics.size(), 1u);
  EXPECT_TRUE(failed.ast.uses.empty());

  // Columns of the remainder count characters of the whole line it stands on.
  constexpr std::string_view text = "part A { \u00E9 } use a::b\n";
  ParseResult result = parse_source(text);
  ASSERT_EQ(result.ast.uses.size(), 1u);
  const UseStmt& use = result.ast.uses[0];
  // Offsets are 0-based bytes and columns are 1-based characters. After the two-byte é the two
  // coincide: use at byte 14 is column 14, and the path at byte 18 is column 18.
  EXPECT_EQ(use.span, (Span{14, 23, 1, 14}));
  EXPECT_EQ(use.path_span, (Span{18, 22, 1, 18}));
  EXPECT_EQ(text.substr(use.path_span.start, use.path_span.end - use.path_span.start), "a::b");

  // A header line holding a multi-byte character lies before the remainder, in the same block of
  // the column index as the start of the next line, whose path starts in the following block.
  std::string mixed = "part A { \u00E9 !\n# vorn-version: 1 \u00E9";
  // Padding the header line with x up to byte 61 puts its line break at 61 and the use at 62, as
  // the ASSERT checks.
  mixed.resize(61, 'x');
  mixed += "\nuse a::b\n";
  ASSERT_EQ(mixed.find("use"), 62u);
  result = parse_source(mixed);
  ASSERT_EQ(result.ast.uses.size(), 1u);
  EXPECT_EQ(result.ast.uses[0].span, (Span{62, 71, 3, 1}));
  EXPECT_EQ(result.ast.uses[0].path_span, (Span{66, 70, 3, 5}));
}

TEST_F(ParseSourceTest, UseForms) {
  constexpr std::string_view text =
      "use \"lib/x.vlib\"\n"  // 0
      "use a::b::c\n"         // 17
      "use a\n"               // 29
      "use a::b::{x, y}\n"    // 35
      "use a::{x}\n"          // 52
      "use  a :: b\n";        // 63
  ParseResult result = parse_source(text);
  // The streamed message is evaluated only when the assertion fails, that is, only when a
  // diagnostic exists to index.
  ASSERT_TRUE(result.diagnostics.empty()) << result.diagnostics[0].message;
  using Texts = std::vector<std::string>;
  // path_span runs from the first path segment through the last name, inner blanks kept, and stops
  // before a brace list: the fourth line gives 39 to 43, just a::b. For the file form it equals
  // the whole span, line break included.
  struct Expected {
    Texts path, names;
    std::optional<std::string> file_path;
    Span path_span, span;
  } expected[] = {
      {{}, {}, "lib/x.vlib", {0, 17, 1, 1}, {0, 17, 1, 1}},
      {{"a", "b"}, {"c"}, std::nullopt, {21, 28, 2, 5}, {17, 29, 2, 1}},
      {{}, {"a"}, std::nullopt, {33, 34, 3, 5}, {29, 35, 3, 1}},
      {{"a", "b"}, {"x", "y"}, std::nullopt, {39, 43, 4, 5}, {35, 52, 4, 1}},
      {{"a"}, {"x"}, std::nullopt, {56, 57, 5, 5}, {52, 63, 5, 1}},
      {{"a"}, {"b"}, std::nullopt, {68, 74, 6, 6}, {63, 75, 6, 1}},
  };
  ASSERT_EQ(result.ast.uses.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const UseStmt& use = result.ast.uses[i];
    const Expected& e = expected[i];
    EXPECT_EQ(use.path, e.path) << i;
    EXPECT_EQ(use.names, e.names) << i;
    EXPECT_EQ(use.file_path, e.file_path) << i;
    EXPECT_EQ(use.path_span, e.path_span) << i;
    EXPECT_EQ(use.span, e.span) << i;
  }
}

TEST_F(ParseSourceTest, LibraryHeader) {
  struct Case {
    std::string_view text;
    LibraryHeader header;
  } cases[] = {
      {"library {\n}\n", {"", std::nullopt, std::nullopt, {}, std::nullopt, {}}},
      {"library {\n  name: \"lib\"\n  version: \"1\"\n  version: \"2\"\n  license: \"MIT\"\n"
       "  authors: [\"a\", \"b\"]\n  vorn_version: \">=0.6\"\n  other: \"x\"\n}\n",
       {"lib", "2", "MIT", {"a", "b"}, ">=0.6", {}}},
      {"library {\n  authors: \"a\"\n  name: [\"n\"]\n}\n",
       {"", std::nullopt, std::nullopt, {}, std::nullopt, {0, 39, 1, 1}}},
  };
  for (const Case& c : cases) {
    ParseResult result = parse_source(c.text);
    ASSERT_TRUE(result.diagnostics.empty()) << result.diagnostics[0].message;
    ASSERT_TRUE(result.ast.library) << c.text;
    LibraryHeader expected = c.header;
    // The header span runs from byte 0 through the last closing brace, so unlike a use span it
    // stops before the trailing line break.
    expected.span = Span{0, c.text.rfind('}') + 1, 1, 1};
    EXPECT_EQ(*result.ast.library, expected) << c.text;
    EXPECT_TRUE(result.ast.uses.empty() && result.ast.parts.empty() && result.ast.modules.empty());
  }
}

TEST_F(ParseSourceTest, ItemsAreBuiltInPlaceOfTheirSourceOrder) {
  // Items between use statements do not disturb them.
  ParseResult result = parse_source("use a\npart P {\n}\nuse b\nmodule M {\n}\nuse c\n");
  ASSERT_TRUE(result.diagnostics.empty()) << result.diagnostics[0].message;
  ASSERT_EQ(result.ast.uses.size(), 3u);
  EXPECT_EQ(result.ast.uses[2].names, std::vector<std::string>{"c"});
  EXPECT_EQ(result.ast.uses[2].span.line, 7u);
  ASSERT_EQ(result.ast.parts.size(), 1u);
  EXPECT_EQ(result.ast.parts[0].span, (Span{6, 16, 2, 1}));
  ASSERT_EQ(result.ast.modules.size(), 1u);
  EXPECT_EQ(result.ast.modules[0].span, (Span{23, 35, 5, 1}));
}

// Forty parts and forty modules after a header, a library block and a use.
std::string many_modules() {
  // Each round adds an empty part and a module with one instance and a chained connection. The
  // header line up front means parse_source must blank it before building.
  std::string modules = "# vorn-version: 1\nlibrary {\n  name: \"l\"\n}\nuse a\n";
  for (int i = 0; i < 40; ++i) {
    const std::string n = std::to_string(i);
    modules += "part P" + n + " {\n}\nmodule M" + n + " {\n  instances {\n    r" + n + ": P" + n +
               "\n  }\n  connections {\n    r" + n + ".p -> r" + n + ".q -> gnd\n  }\n}\n";
  }
  return modules;
}

// The file is built item by item while it is parsed; the result is what building from the whole
// tree gives, also when the run that handed items over gives up and the interpreter parses again
// (the nesting in the last module is past the generated parser's reach, within the bound).
TEST_F(ParseSourceTest, BuildsWhatTheWholeTreeBuilds) {
  auto read = [](const char* fixture) {
    std::ifstream in(std::string(VORN_SOURCE_DIR "/tests/grammar/fixtures/") + fixture,
                     std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string modules = many_modules();
  // A part whose parameter default sits inside 77 pairs of parentheses is added after all forty
  // modules, so it is the last item in the text.
  const std::string deep = modules + "part D {\n  params {\n    x: Ohm = " + std::string(77, '(') +
                           "1" + std::string(77, ')') + "\n  }\n}\n";
  for (const std::string& text : {read("module/circuit.vorn"), read("periphery/drawing_board.vorn"),
                                  read("decl/stdlib_sample.vlib"), modules, deep}) {
    // The expected side blanks headers and parses the whole text in one go, then builds from the
    // complete tree.
    const std::string blanked = blank_version_headers(text).value_or(text);
    const auto whole = GrammarParser::parse(Rule::file, blanked);
    ASSERT_TRUE(std::holds_alternative<ParseTree>(whole)) << text.substr(0, 200);
    ParseResult expected;
    // The first top node is the file rule, and its children are the items build_file turns into
    // the AST.
    const ParseNode file = *top_nodes(std::get<ParseTree>(whole)).begin();
    // The line index comes from the unblanked text, which has the same byte length, so line and
    // column values match what parse_source computes.
    build_file(file.children(), LineIndex::build(text), expected.ast, expected.diagnostics);
    const ParseResult built = parse_source(text);
    EXPECT_EQ(built.ast, expected.ast) << text.substr(0, 200);
    EXPECT_EQ(built.diagnostics, expected.diagnostics) << text.substr(0, 200);
  }
}

}  // namespace
}  // namespace vorn
