// Document kinds and the snapshot an analysis gives.
#include <gtest/gtest.h>

#include "analysis/analysis.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "memory_file_system.hpp"
#include "model/ir_module.hpp"
#include "syntax/parse_source.hpp"
#include "text/uri.hpp"
#include "workspace/imports.hpp"
#include "render.hpp"

namespace vorn {
namespace {

using test::MemoryWorkspace;

// Only the path's last segment decides, and case does not matter. The query and fragment are
// ignored, a name made only of an extension counts as having none, a file URI's host is not the
// path, and percent escapes are not decoded.
TEST(DocumentKind, ByExtensionOfThePath) {
  const struct {
    std::string_view uri;
    DocumentKind kind;
  } cases[] = {
      {"file:///p/x.vorn", DocumentKind::Source},
      {"file:///p/x.VORN", DocumentKind::Source},
      {"file:///p/x.Vlib", DocumentKind::Source},
      {"file:///p/x.vstyle", DocumentKind::Stylesheet},
      {"file:///p/x.VSTYLE", DocumentKind::Stylesheet},
      {"file:///p/notes.txt", DocumentKind::Other},
      {"file:///p/Makefile", DocumentKind::Other},
      {"file:///p/.vorn", DocumentKind::Other},
      {"file:///p/..vorn", DocumentKind::Source},
      {"file:///p.vorn/x", DocumentKind::Other},
      {"file:///p/x.vorn?query.txt#frag.txt", DocumentKind::Source},
      {"file:///p/x.txt?q=a.vorn", DocumentKind::Other},
      {"untitled:Untitled-1.vorn", DocumentKind::Source},
      {"https://example.com/lib/x.vlib", DocumentKind::Source},
      {"file://host.vorn", DocumentKind::Other},
      {"file:///p/x%2Evorn", DocumentKind::Other},
      {"", DocumentKind::Other},
  };
  for (const auto& c : cases) EXPECT_EQ(document_kind(c.uri), c.kind) << c.uri;
}

// The state keeps the model lowered without the text (no ignore codes) while the findings use
// the one lowered with it; the imported lists come from the document's project and `use`s.
TEST(Analyze, StateAndFindingsOfASourceDocument) {
  MemoryWorkspace memory;
  const std::filesystem::path dir = "/p";
  // use_embedded_stdlib: false keeps the built-in library out of the search.
  memory.files->write(dir / "p.vproj", "project {\n  name: \"p\"\n  use_embedded_stdlib: false\n}\n");
  memory.files->write(dir / "lib.vlib",
                   "# vorn-version: 0.6.0\npart R {\n  pins {\n    a: passive @1\n    b: passive @2\n"
                   "  }\n  symbol: resistor\n}\n");
  const std::string text =
      "# vorn-version: 0.6.0\nuse lib::{R}\nmodule Top {\n  instances {\n"
      "    // drc-ignore: drc-e001\n    r1: R\n    r2: R\n  }\n}\n";
  // A file URI gives the analysis a local path, so it looks for the project file beside main.vorn.
  const std::string uri = *path_to_file_uri((dir / "main.vorn").string());

  const Analysis analysis = analyze(uri, std::string(text), memory.workspace);
  ASSERT_NE(analysis.state, nullptr);
  const DocumentState& state = *analysis.state;
  EXPECT_EQ(state.text, text);
  // The line index views the state's own string rather than a copy.
  EXPECT_EQ(state.lines.text.data(), state.text.data());
  // A source document's text goes into the state, leaving the analysis's own text field empty.
  EXPECT_TRUE(analysis.text.empty());
  // Rebuilds the model from the text alone; the kept parts and modules must equal it, so they
  // carry no effect of the drc-ignore comment.
  IrFile without_text = build_imported_ir(parse_source(text).ast);
  const std::vector<StoredIrModule> modules_without_text = store_modules(std::move(without_text.modules));
  EXPECT_EQ(state.ir_parts, without_text.parts);
  EXPECT_EQ(state.ir_modules, modules_without_text);
  ASSERT_EQ(state.ast.modules.size(), 1U);
  ASSERT_EQ(state.imported_parts.size(), 1U);
  EXPECT_EQ(state.imported_parts[0].name, "R");
  ASSERT_EQ(state.resolved_uses.size(), 1U);
  // `use lib` resolves to lib.vlib in the document's folder.
  EXPECT_EQ(state.resolved_uses[0].file_path, dir / "lib.vlib");
  ASSERT_EQ(state.imported_definitions.size(), 1U);
  EXPECT_EQ(state.imported_definitions[0].name, "R");
  // r1's pins are silenced by the comment above it, r2's are not.
  EXPECT_EQ(test::render(analysis.findings),
            (std::vector<std::string>{"DRC-E001|Unconnected pin: r2.a (Passive)|7:5|severity 1 kind 2",
                                      "DRC-E001|Unconnected pin: r2.b (Passive)|7:5|severity 1 kind 2"}));

  // Without a local path nothing around the document is looked at.
  const Analysis unsaved = analyze("untitled:main.vorn", std::string(text), memory.workspace);
  ASSERT_NE(unsaved.state, nullptr);
  EXPECT_EQ(unsaved.state->ir_modules, modules_without_text);
  EXPECT_TRUE(unsaved.state->imported_parts.empty());
  EXPECT_TRUE(unsaved.state->imported_definitions.empty());
  EXPECT_TRUE(unsaved.state->resolved_uses.empty());
}

// Whether a module's type has room for its connection statements or its instances' parameters.
template <typename Module>
constexpr bool holds_connections = requires(const Module& module) { module.connections; } ||
                                   requires(const Module& module) { module.bundle_connections; };
template <typename Module>
constexpr bool holds_parameters = requires(const Module& module) { module.instances.front().params; };

using StoredTreeModule = decltype(std::declval<const DocumentState&>().ast.modules)::value_type;
using StoredModelModule = decltype(std::declval<const DocumentState&>().ir_modules)::value_type;
// The parsed tree and the model types have places for connections and parameters. The module types
// kept in DocumentState have neither, so a request cannot read them from the state.
static_assert(holds_connections<ModuleDef> && holds_parameters<ModuleDef>);
static_assert(holds_connections<IrModule> && holds_parameters<IrModule>);
static_assert(!holds_connections<StoredTreeModule> && !holds_parameters<StoredTreeModule>);
static_assert(!holds_connections<StoredModelModule> && !holds_parameters<StoredModelModule>);

// The rule check sees the connections; the kept state, which no request reads them from, has no
// place for them (above).
TEST(Analyze, ConnectionsAreCheckedButNotKept) {
  MemoryWorkspace memory;
  const std::string text =
      "# vorn-version: 0.6.0\npart R {\n  pins {\n    a: passive @1\n    b: passive @2\n  }\n"
      "  symbol: resistor\n}\nmodule Top {\n  instances {\n    r1: R\n    r2: R\n  }\n"
      "  connections {\n    r1.a -> r2.a\n    r1.b -> r2.b\n  }\n}\n";
  const Analysis analysis = analyze("untitled:main.vorn", std::string(text), memory.workspace);
  ASSERT_NE(analysis.state, nullptr);
  // Connected pins give no DRC-E001. The [0] in the message is evaluated only when the expectation
  // fails, that is, when there are findings to index.
  EXPECT_TRUE(analysis.findings.empty()) << test::render(analysis.findings)[0];
  ASSERT_EQ(analysis.state->ast.modules.size(), 1U);
  // Instances survive in both kept forms; only connections and parameters are left out.
  EXPECT_EQ(analysis.state->ast.modules[0].instances.size(), 2U);
  ASSERT_EQ(analysis.state->ir_modules.size(), 1U);
  EXPECT_EQ(analysis.state->ir_modules[0].instances.size(), 2U);
}

// Keystrokes in an unchanged folder: the same findings, without listing the folder again or
// parsing the imports again; a project file added later is seen at once.
TEST(Analyze, RepeatedAnalysesReuseTheFolderAndTheImports) {
  MemoryWorkspace memory;
  memory.files->write("/p/lib.vlib", "part R {\n  pins {\n    a: passive @1\n  }\n  symbol: resistor\n}\n");
  const std::string text = "# vorn-version: 0.6.0\nuse lib::{R, Q}\n";
  const std::string uri = "file:///p/main.vorn";

  const Analysis first = analyze(uri, std::string(text), memory.workspace);
  const Analysis second = analyze(uri, std::string(text), memory.workspace);
  // One listing over two analyses: the second analysis finds the kept project-file answer because
  // the folder's stamp is unchanged.
  EXPECT_EQ(memory.files->listings, 1U);
  EXPECT_EQ(test::render(second.findings), test::render(first.findings));
  ASSERT_EQ(first.state->imported_definitions.size(), 1U);
  EXPECT_EQ(second.state->imported_definitions[0].file_text,
            first.state->imported_definitions[0].file_text);
  std::vector<std::string> codes;
  for (const SourceDiagnostic& finding : first.findings) codes.push_back(finding.code.value_or(""));
  // E_PROJ_001 comes from the missing project file; E_RES_003 is the finding that remains once the
  // project exists.
  EXPECT_EQ(codes, (std::vector<std::string>{"E_PROJ_001", "E_RES_003"}));

  // Writing a file changes the folder's stamp, so the kept lookup no longer matches and the folder
  // is listed again.
  memory.files->write("/p/p.vproj", "project {}\n");
  const Analysis with_project = analyze(uri, std::string(text), memory.workspace);
  EXPECT_EQ(memory.files->listings, 2U);
  // Only E_PROJ_001 goes away.
  ASSERT_EQ(with_project.findings.size(), 1U);
  EXPECT_EQ(with_project.findings[0].code, "E_RES_003");
}

TEST(Analyze, OtherKindsKeepNothing) {
  const struct {
    std::string_view uri;
    std::vector<std::string> codes;
  } cases[] = {
      {"file:///p/x.vstyle", {"E050"}},
      {"untitled:x.VSTYLE", {"E050"}},
      {"file:///p/notes.txt", {}},
  };
  MemoryWorkspace memory;
  for (const auto& c : cases) {
    // Non-source kinds keep no state and hand the unchanged text back in Analysis::text.
    const Analysis other = analyze(c.uri, "anything {", memory.workspace);
    EXPECT_EQ(other.state, nullptr) << c.uri;
    EXPECT_EQ(other.text, "anything {") << c.uri;
    std::vector<std::string> codes;
    for (const SourceDiagnostic& finding : other.findings) codes.push_back(finding.code.value_or(""));
    EXPECT_EQ(codes, c.codes) << c.uri;
  }
}

// A file system that fails every call, as a broken disk or a bug would.
class FailingFileSystem final : public FileSystem {
 public:
  std::optional<std::string> read_to_string(const std::filesystem::path&) const override { fail(); }
  bool exists(const std::filesystem::path&) const override { fail(); }
  bool is_directory(const std::filesystem::path&) const override { fail(); }
  std::optional<std::filesystem::path> canonical(const std::filesystem::path&) const override {
    fail();
  }
  void list_directory(const std::filesystem::path&,
                      const std::function<void(std::string_view)>&) const override {
    fail();
  }
  std::optional<FileStamp> stamp(const std::filesystem::path&) const override { fail(); }

 private:
  // [[noreturn]] lets every override above end without a return statement.
  [[noreturn]] static void fail() { throw std::runtime_error("the disk is on fire"); }
};

// The text is handed to the analysis, not copied: when the analysis throws half-way, the caller
// gets it back whole to store.
TEST(Analyze, AFailedAnalysisLeavesTheText) {
  // An empty environment and no extraction function; the first file-system call made by the
  // analysis throws.
  const Workspace workspace(std::make_unique<FailingFileSystem>(), {}, {});
  // The padding keeps the string out of small-string storage, where a moved-from string could
  // still look whole.
  const std::string original = "# vorn-version: 0.6.0\nmodule M {\n}\n" + std::string(100, ' ');
  std::string text = original;
  // std::move here is only a cast; whether the string gets emptied depends on when analyze moves
  // from it, which the next line checks.
  EXPECT_THROW(analyze("file:///p/main.vorn", std::move(text), workspace), std::runtime_error);
  EXPECT_EQ(text, original);
}

}  // namespace
}  // namespace vorn
