// The navigation index of what a document's `use` statements reach.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "helpers/test_support.hpp"
#include "syntax/parse_source.hpp"
#include "workspace/import_cache.hpp"
#include "workspace/imported_definitions.hpp"

namespace vorn {
namespace {

namespace fs = std::filesystem;
using test::write_file;

// Two parts, a module and a custom symbol, in that order. The tests below show that the module is
// never indexed from a library file.
constexpr const char* library_text =
    "part Resistor {\n}\n"
    "part Capacitor {\n}\n"
    "module M {\n}\n"
    "symbol Sym {\n  pins { a: (0, 0) direction: left }\n  draw { line (0, 0) -> (1, 1) }\n}\n";

constexpr const char* source_text =
    "symbol S {\n  pins { a: (0, 0) direction: left }\n  draw { line (0, 0) -> (1, 1) }\n}\n"
    "module M {\n}\n"
    "part P {\n}\n";

// A comparable projection of an indexed definition. The file is cut down to its file name so that
// expectations do not depend on the temporary directory.
struct Def {
  std::string name;
  DefinitionKind kind;
  std::string file;
  bool operator==(const Def&) const = default;
};

// Lets gtest print a Def in failure messages as name, kind number and file name, joined by
// slashes.
void PrintTo(const Def& d, std::ostream* os) {
  *os << d.name << "/" << static_cast<int>(d.kind) << "/" << d.file;
}

class ImportedDefinitions : public testing::Test {
 protected:
  void SetUp() override {
    write_file(dir.path() / "lib.vlib", library_text);
    write_file(dir.path() / "src.vorn", source_text);
    // A directory named like a library file, so that "use folder::X" finds a candidate that cannot
    // be read.
    fs::create_directories(dir.path() / "folder.vlib");
  }

  // Parses the document into the fixture's uses and indexes them with a fresh cache. The context
  // is the fixture directory as document directory, no library directories, and a standard library
  // directory that does not exist.
  ImportedIndex index(const std::string& document) {
    uses = parse_source(document).ast.uses;
    ImportCache cache;
    return index_imported_definitions(uses, {dir.path(), {}, dir.path() / "no-stdlib", {}, disk},
                                      cache);
  }

  // Keeps the index's own order, so the expectations also check the order of the definitions.
  std::vector<Def> defs(const ImportedIndex& result) {
    std::vector<Def> out;
    for (const auto& d : result.definitions) {
      out.push_back({d.name, d.kind, d.file_path.filename().string()});
    }
    return out;
  }

  test::TempDir dir;
  DiskFileSystem disk;
  std::vector<UseStmt> uses;
};

using enum DefinitionKind;

// Only listed names that exist are indexed, and a missing name such as Nothing leaves no entry.
// Results come in kind order, not list order: lib::{Sym, M, Capacitor} gives Capacitor before Sym.
TEST_F(ImportedDefinitions, NamesFilterEveryKind) {
  EXPECT_EQ(defs(index("use lib::Resistor\n")), (std::vector<Def>{{"Resistor", Part, "lib.vlib"}}));
  // A module of a library file is never indexed.
  EXPECT_EQ(defs(index("use lib::{Sym, M, Capacitor}\n")),
            (std::vector<Def>{{"Capacitor", Part, "lib.vlib"}, {"Sym", Symbol, "lib.vlib"}}));
  // In a source file the module M is indexed, unlike the module of the same name in the library
  // file.
  EXPECT_EQ(defs(index("use src::{S, M, Nothing}\n")),
            (std::vector<Def>{{"M", Module, "src.vorn"}, {"S", Symbol, "src.vorn"}}));
}

// A quoted path indexes every definition of the file. Within a file, parts come first, then
// modules, then symbols, and files follow the order of their use statements.
TEST_F(ImportedDefinitions, QuotedPathIndexesEverythingInKindOrder) {
  EXPECT_EQ(defs(index("use \"src.vorn\"\nuse \"lib.vlib\"\n")),
            (std::vector<Def>{{"P", Part, "src.vorn"},
                              {"M", Module, "src.vorn"},
                              {"S", Symbol, "src.vorn"},
                              {"Resistor", Part, "lib.vlib"},
                              {"Capacitor", Part, "lib.vlib"},
                              {"Sym", Symbol, "lib.vlib"}}));
}

TEST_F(ImportedDefinitions, DefinitionsCarryTheirFileAndSpan) {
  ImportedIndex result = index("use src::P\n");
  ASSERT_EQ(result.definitions.size(), 1u);
  const ImportedDefinition& p = result.definitions[0];
  EXPECT_EQ(p.file_path, dir.path() / "src.vorn");
  ASSERT_TRUE(p.file_text);
  EXPECT_EQ(*p.file_text, source_text);
  // The span's start and end offsets cut the definition out of file_text, and span.line is counted
  // from 1.
  EXPECT_EQ(p.file_text->substr(p.span.start, p.span.end - p.span.start).substr(0, 6), "part P");
  EXPECT_EQ(p.span.line, 7u);
}

// Only lib and src.vorn resolve. missing finds no file, folder finds a directory that cannot be
// read, and a::lib finds no nested file. Each resolved use keeps its statement's path text,
// {"lib"} or {"src.vorn"}.
TEST_F(ImportedDefinitions, ResolvedUsesOnlyForFilesFoundAndRead) {
  ImportedIndex result =
      index("use lib::Resistor\nuse missing::X\nuse folder::X\nuse \"src.vorn\"\nuse a::lib::Q\n");
  EXPECT_EQ(result.resolved_uses,
            (std::vector<ResolvedUse>{{{"lib"}, dir.path() / "lib.vlib"},
                                      {{"src.vorn"}, dir.path() / "src.vorn"}}));
}

}  // namespace
}  // namespace vorn
