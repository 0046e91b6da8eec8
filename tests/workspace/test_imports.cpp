// Resolution of `use` statements over temporary directory trees: what each statement brings in,
// every import finding, and where findings about the imported files are shown.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "helpers/test_support.hpp"
#include "model/build_ir.hpp"
#include "syntax/parse_source.hpp"
#include "workspace/imports.hpp"

namespace vorn {
namespace {

namespace fs = std::filesystem;
using test::write_file;

// One well-formed custom symbol, used by the tests that need valid symbol text.
constexpr const char* symbol_text =
    "symbol Sym {\n  pins { a: (0, 0) direction: left }\n  draw { line (0, 0) -> (1, 1) }\n}\n";

// A comparable projection of a diagnostic: its code (empty when it has none), its message and its
// span.
struct Finding {
  std::string code;
  std::string message;
  Span span;
  bool operator==(const Finding&) const = default;
};

}  // namespace

// LibraryInfo belongs to namespace vorn, so its printer is declared there, outside the anonymous
// namespace, where argument-dependent lookup from gtest can find it.
void PrintTo(const LibraryInfo& l, std::ostream* os) { *os << l.name << " at " << l.use_span.line; }

namespace {

void PrintTo(const Finding& f, std::ostream* os) {
  *os << f.code << " \"" << f.message << "\" at " << f.span.line << ":" << f.span.column;
}

// Each test gets a document directory, one library directory and a standard library directory
// under a fresh temporary root. The cache is shared by every resolve call within one test.
class ResolveImports : public testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(doc());
    fs::create_directories(lib());
    fs::create_directories(std_parts());
  }
  fs::path doc() const { return root.path() / "doc"; }
  fs::path lib() const { return root.path() / "lib"; }
  fs::path std_parts() const { return root.path() / "std" / "parts"; }

  // Resolves with doc as the document directory, lib as the only library directory and std/parts
  // as the standard library. The parsed statements are kept in uses so that tests can compare
  // their spans.
  ImportResolution resolve(const std::string& document) {
    uses = parse_source(document).ast.uses;
    return resolve_imports(uses, {doc(), {lib()}, std_parts(), {}, disk}, cache);
  }

  static std::vector<std::string> part_names(const ImportResolution& r) {
    std::vector<std::string> out;
    for (const auto& p : r.parts) out.push_back(p.name);
    return out;
  }
  static std::vector<std::string> module_names(const ImportResolution& r) {
    std::vector<std::string> out;
    for (const auto& m : r.modules) out.push_back(m.name);
    return out;
  }
  static std::vector<Finding> findings(const ImportResolution& r) {
    std::vector<Finding> out;
    for (const auto& d : r.diagnostics) out.push_back({d.code.value_or(""), d.message, d.span});
    return out;
  }

  test::TempDir root;
  DiskFileSystem disk;
  ImportCache cache;
  std::vector<UseStmt> uses;
};

// The message names the module path without the imported name: "vendor::chips" for
// vendor::chips::Chip, an empty text for the single segment "a", and the quoted text as written.
TEST_F(ResolveImports, ModuleNotFound) {
  ImportResolution r = resolve("use a\nuse \"x/y.vlib\"\nuse vendor::chips::Chip\n");
  ASSERT_EQ(uses.size(), 3u);
  EXPECT_EQ(findings(r), (std::vector<Finding>{
                             {"E_RES_001", "module not found: ", uses[0].span},
                             {"E_RES_001", "module not found: x/y.vlib", uses[1].span},
                             {"E_RES_001", "module not found: vendor::chips", uses[2].span},
                         }));
  // Each resolution failure is an error of kind 1.
  for (const auto& d : r.diagnostics) {
    EXPECT_EQ(d.severity, severity_error);
    EXPECT_EQ(d.kind, 1);
  }
  // A statement that resolves nothing imports nothing of any sort.
  EXPECT_TRUE(r.parts.empty() && r.modules.empty() && r.symbols.empty() && r.libraries.empty());
}

// A single segment is read as a name under an empty module path, so the file searched is ".vlib",
// found here in the standard library directory. Only the listed name A is imported, not B.
TEST_F(ResolveImports, SingleSegmentLooksUpTheEmptyName) {
  write_file(std_parts() / ".vlib", "part A {\n}\npart B {\n}\n");
  ImportResolution r = resolve("use A\n");
  EXPECT_EQ(part_names(r), (std::vector<std::string>{"A"}));
  EXPECT_TRUE(r.diagnostics.empty());
}

// There are two unreadable candidates: a directory named folder.vlib, and latin.vlib under a
// directory whose name is not valid UTF-8. The message shows that path with the invalid byte
// replaced.
TEST_F(ResolveImports, FailedToReadShowsThePathWithInvalidBytesReplaced) {
  fs::create_directories(lib() / "folder.vlib");
  const fs::path odd = root.path() / "odd\xFF";
  write_file(odd / "latin.vlib", "part caf\xE9 {\n}\n");
  uses = parse_source("use folder::X\nuse latin::X\n").ast.uses;
  // Calls resolve_imports directly so that odd can be added as a second library directory.
  ImportResolution r = resolve_imports(uses, {doc(), {lib(), odd}, std_parts(), {}, disk}, cache);
  EXPECT_EQ(findings(r),
            (std::vector<Finding>{
                {"E_RES_001", "failed to read: " + (lib() / "folder.vlib").string(), uses[0].span},
                {"E_RES_001",
                 "failed to read: " + (root.path() / "odd\xEF\xBF\xBD" / "latin.vlib").string(),
                 uses[1].span},
            }));
}

// parts.vlib defines A twice, and both copies are imported. Listing the module M of a library file
// reports it as not found, while modules listed from a source file are imported. A name listed
// twice is reported twice.
TEST_F(ResolveImports, ListedNamesSelectPartsAndModules) {
  write_file(lib() / "parts.vlib",
             "part A {\n}\npart B {\n}\npart A {\n}\nmodule M {\n}\n");
  write_file(lib() / "src.vorn", "part P {\n}\nmodule M {\n}\nmodule N {\n}\n");
  ImportResolution r =
      resolve("use parts::{A, c}\nuse parts::M\nuse src::{N, P, M}\nuse src::{x, x}\n");
  // Imports follow the file's order, not the list's: src::{N, P, M} gives modules M then N.
  EXPECT_EQ(part_names(r), (std::vector<std::string>{"A", "A", "P"}));
  EXPECT_EQ(module_names(r), (std::vector<std::string>{"M", "N"}));
  EXPECT_EQ(findings(r), (std::vector<Finding>{
                             {"E_RES_003", "name 'c' not found in module 'parts'", uses[0].span},
                             {"E_RES_003", "name 'M' not found in module 'parts'", uses[1].span},
                             {"E_RES_003", "name 'x' not found in module 'src'", uses[3].span},
                             {"E_RES_003", "name 'x' not found in module 'src'", uses[3].span},
                         }));
}

// With no names, a source file brings its parts and modules, while a library file brings only its
// parts. The skipped module M draws no finding.
TEST_F(ResolveImports, WithoutNamesSourceFilesBringModulesLibrariesOnlyParts) {
  write_file(lib() / "parts.vlib", "part A {\n}\nmodule M {\n}\n");
  write_file(lib() / "src.vorn", "part P {\n}\nmodule N {\n}\n");
  ImportResolution r = resolve("use \"parts.vlib\"\nuse \"src.vorn\"\n");
  EXPECT_EQ(part_names(r), (std::vector<std::string>{"A", "P"}));
  EXPECT_EQ(module_names(r), (std::vector<std::string>{"N"}));
  EXPECT_TRUE(r.diagnostics.empty());
}

// Nothing is merged across statements. The file imported twice gives A twice, and each statement's
// missing b is reported at that statement's own span.
TEST_F(ResolveImports, SameFileTwiceIsReadAndReportedTwice) {
  write_file(lib() / "twice.vlib", "part A {\n}\n");
  ImportResolution r = resolve("use twice::{A, b}\nuse \"twice.vlib\"\nuse twice::{b}\n");
  EXPECT_EQ(part_names(r), (std::vector<std::string>{"A", "A"}));
  EXPECT_EQ(findings(r), (std::vector<Finding>{
                             {"E_RES_003", "name 'b' not found in module 'twice'", uses[0].span},
                             {"E_RES_003", "name 'b' not found in module 'twice'", uses[2].span},
                         }));
}

// Only a file with a library header yields a LibraryInfo, one for each statement that reads it,
// carrying that statement's span. plain.vlib has no header and gives none.
TEST_F(ResolveImports, LibraryHeadersWithTheirUseStatement) {
  write_file(lib() / "one.vlib",
             "library {\n  name: \"@x/one\"\n  version: \"1.0.0\"\n  license: \"MIT\"\n"
             "  authors: [\"A\", \"B\"]\n  vorn_version: \">=0.7\"\n}\npart A {\n}\n");
  write_file(lib() / "plain.vlib", "part B {\n}\n");
  ImportResolution r = resolve("use plain::B\nuse one::A\nuse \"one.vlib\"\n");
  // Compared in the order name, authors, version, license, the vorn_version text, and the span of
  // the use statement.
  EXPECT_EQ(r.libraries,
            (std::vector<LibraryInfo>{
                {"@x/one", {"A", "B"}, "1.0.0", "MIT", ">=0.7", uses[1].span},
                {"@x/one", {"A", "B"}, "1.0.0", "MIT", ">=0.7", uses[2].span},
            }));
}

// The findings of bad.vlib are all placed at the span of the use statement that imports it. They
// come in the order: parse findings, then build_ir findings, then symbol findings, then the
// missing listed name.
TEST_F(ResolveImports, FindingsOfImportedFilesShownAtTheUseStatementInOrder) {
  // A parse error, design-model findings, custom-symbol findings, then a missing name.
  const std::string text = std::string("part Broken { !!! }\n") +
                           "part A {\n  params {\n    v: Ohm = 1 / 0\n  }\n}\n" +
                           "symbol resistor {\n  pins { a: (0, 0) direction: left }\n"
                           "  draw { line (0, 0) -> (1, 1) }\n}\n" +
                           symbol_text + "symbol Wide {\n  pins { a: (9, 0) direction: left }\n"
                           "  draw { line (0, 0) -> (1, 1) }\n}\n";
  write_file(lib() / "bad.vlib", text);
  ImportResolution r = resolve("part Own {\n}\n\nuse bad::{A, zz}\n");
  ASSERT_EQ(uses.size(), 1u);
  const Span at = uses[0].span;

  // The expected parse and design-model findings come from running the same passes on the file
  // text, with an empty second argument to build_ir, so their messages are not written out here.
  ParseResult parsed = parse_source(text);
  IrFile ir = build_ir(parsed.ast, "");
  ASSERT_FALSE(parsed.diagnostics.empty());
  ASSERT_FALSE(ir.diagnostics.empty());
  std::vector<Finding> expected;
  for (const auto& d : parsed.diagnostics) expected.push_back({d.code.value_or(""), d.message, at});
  for (const auto& d : ir.diagnostics) expected.push_back({d.code.value_or(""), d.message, at});
  // The name resistor collides with a built-in template, which is an error. Wide's pin at (9, 0)
  // lies outside its drawing from (0, 0) to (1, 1), which is a warning.
  expected.push_back({"E_SYM_007", "symbol name 'resistor' collides with a built-in template", at});
  expected.push_back(
      {"W_SYM_001", "pin 'a' at (9, 0) lies outside the drawing bounding box in symbol 'Wide'", at});
  expected.push_back({"E_RES_003", "name 'zz' not found in module 'bad'", at});
  EXPECT_EQ(findings(r), expected);

  // Severity and kind stay those of the finding.
  EXPECT_EQ(r.diagnostics[r.diagnostics.size() - 2].severity, severity_warning);
  // The moved warning keeps kind 0, while the missing-name error has kind 1.
  EXPECT_EQ(r.diagnostics[r.diagnostics.size() - 2].kind, 0);
  EXPECT_EQ(r.diagnostics.back().kind, 1);

  // Only Sym and Wide are among the imported symbols; resistor, whose name collides with a
  // built-in template, is not. Of the parts, only the listed A comes in.
  ASSERT_EQ(r.symbols.size(), 2u);
  EXPECT_EQ(r.symbols[0].name, "Sym");
  EXPECT_EQ(r.symbols[1].name, "Wide");
  EXPECT_EQ(part_names(r), (std::vector<std::string>{"A"}));
}

// Given the source text, build_ir reads the drc-ignore comment. Imported modules carry no
// drc-ignore entries, and build_imported_ir gives the same result as build_ir with an empty text.
TEST_F(ResolveImports, ImportedModulesReadNoDrcIgnoreComment) {
  const std::string text =
      "part R {\n}\nmodule M {\n  instances {\n    U1: R // drc-ignore: DRC-W004\n  }\n}\n";
  write_file(lib() / "src.vorn", text);
  ParseResult parsed = parse_source(text);
  ASSERT_EQ(build_ir(parsed.ast, text).modules.at(0).instances.at(0).drc_ignore,
            (std::vector<std::string>{"DRC-W004"}));
  ImportResolution r = resolve("use src::M\n");
  ASSERT_EQ(r.modules.size(), 1u);
  ASSERT_EQ(r.modules[0].instances.size(), 1u);
  EXPECT_TRUE(r.modules[0].instances[0].drc_ignore.empty());
  EXPECT_EQ(build_imported_ir(parsed.ast), build_ir(parsed.ast, ""));
}

// Use statements inside an imported file are not followed. inner's X is not imported, and the
// unresolvable nowhere::Y draws no finding.
TEST_F(ResolveImports, OnlyTheDocumentsOwnStatementsAreFollowed) {
  write_file(lib() / "outer.vlib", "use inner::X\nuse nowhere::Y\npart O {\n}\n");
  write_file(lib() / "inner.vlib", "part X {\n}\n");
  ImportResolution r = resolve("use outer::O\n");
  EXPECT_EQ(part_names(r), (std::vector<std::string>{"O"}));
  EXPECT_TRUE(r.diagnostics.empty());
}

// Both files define Sym and both symbols are imported without a finding, so duplicate symbol names
// are checked only within one file.
TEST_F(ResolveImports, SymbolNamesAreComparedPerFile) {
  write_file(lib() / "s1.vlib", symbol_text);
  write_file(lib() / "s2.vlib", symbol_text);
  ImportResolution r = resolve("use \"s1.vlib\"\nuse \"s2.vlib\"\n");
  ASSERT_EQ(r.symbols.size(), 2u);
  EXPECT_TRUE(r.diagnostics.empty());
}

}  // namespace
}  // namespace vorn
