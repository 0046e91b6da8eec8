// The whole analysis of a document through the built binary: project lookup, imports, library
// version gates, stylesheets, documents without a local path, and re-analysis on file changes.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "lsp_client.hpp"
#include "model/version.hpp"
#include "server/protocol.hpp"
#include "text/uri.hpp"
#include "workspace/stylesheet.hpp"
#include "workspace/version_req.hpp"

namespace vorn::test {
namespace {

namespace fs = std::filesystem;

json range(std::uint32_t line, std::uint32_t start, std::uint32_t end) {
  return json{{"start", {{"line", line}, {"character", start}}},
              {"end", {{"line", line}, {"character", end}}}};
}

std::vector<std::string> codes(const json& params) {
  std::vector<std::string> out;
  for (const json& diagnostic : params.at("diagnostics")) out.push_back(diagnostic.value("code", ""));
  return out;
}

class Analysis : public ::testing::Test {
 protected:
  void SetUp() override { server.initialize(); }

  void TearDown() override { server.shut_down(); }

  static std::string uri_of(const fs::path& path) { return *path_to_file_uri(path.string()); }

  json next_publish(std::string_view uri) {
    json params = server.next_publish();
    EXPECT_EQ(params["uri"], uri);
    EXPECT_FALSE(params.contains("version"));
    return params;
  }

  json open(std::string_view uri, std::string_view text) {
    server.notify("textDocument/didOpen", did_open(uri, text));
    return next_publish(uri);
  }

  void notify_watched(std::string_view uri) {
    server.notify("workspace/didChangeWatchedFiles",
                  json{{"changes", json::array({{{"uri", uri}, {"type", 2}}})}});
  }

  ServerProcess server;
  TempDir dir;
};

const std::string importing =
    "# vorn-version: 0.6.0\n"
    "use passive::{Resistor}\n"
    "use passive::{Nope}\n"
    "use nothere::{X}\n"
    "module Top {\n"
    "  ports {\n"
    "    vin: power in\n"
    "  }\n"
    "  instances {\n"
    "    r1: Resistor(value: 1k)\n"
    "  }\n"
    "  connections {\n"
    "    vin -> r1.p1\n"
    "  }\n"
    "}\n";

TEST_F(Analysis, WithoutProjectTheBuiltInLibraryIsStillImported) {
  const std::string uri = uri_of(dir.path() / "main.vorn");
  const json params = open(uri, importing);
  // The rule check sees the imported part; then the missing project, then the import findings.
  ASSERT_EQ(codes(params), (std::vector<std::string>{"DRC-E001", "E_PROJ_001", "E_RES_003", "E_RES_001"}))
      << params.dump();
  const json& found = params["diagnostics"];
  EXPECT_EQ(found[0]["message"], "Unconnected pin: r1.p2 (Passive)");
  EXPECT_EQ(found[0]["range"]["start"], json({{"line", 9}, {"character", 4}}));
  // The `use` statement's span takes its line break along: one character past the line.
  EXPECT_EQ(found[1]["range"], range(1, 0, 24));
  EXPECT_EQ(found[1]["severity"], 1);
  EXPECT_EQ(found[2]["message"], "name 'Nope' not found in module 'passive'");
  EXPECT_EQ(found[2]["range"], range(2, 0, 20));
  EXPECT_EQ(found[3]["message"], "module not found: nothere");
  EXPECT_EQ(found[3]["range"], range(3, 0, 17));

  // A project file appears: only a change of a project or library file re-analyses.
  write_file(dir.path() / "app.vproj", "project {\n  name: \"app\"\n}\n");
  notify_watched(uri_of(dir.path() / "main.vorn"));
  notify_watched(uri_of(dir.path() / "app.VPROJ"));
  EXPECT_EQ(codes(next_publish(uri)), (std::vector<std::string>{"DRC-E001", "E_RES_003", "E_RES_001"}));
}

TEST_F(Analysis, LibraryVersionGatesComeLast) {
  write_file(dir.path() / "app.vproj",
             "project {\n  name: \"app\"\n  libraries {\n    vendor: { path: \"vendor\" }\n  }\n}\n");
  const auto library = [](std::string_view name, std::string_view requirement) {
    return "# vorn-version: 0.6.0\nlibrary {\n  name: \"" + std::string(name) +
           "\"\n  version: \"1.0.0\"\n  vorn_version: \"" + std::string(requirement) +
           "\"\n}\npart G {\n  pins {\n    a: passive @1\n  }\n  symbol: resistor\n}\n";
  };
  write_file(dir.path() / "vendor" / "gated.vlib", library("gated", ">=99.0.0"));
  write_file(dir.path() / "vendor" / "odd.vlib", library("odd", "=>1.0"));
  write_file(dir.path() / "vendor" / "fits.vlib", library("fits", ">=0.1.0"));

  const std::string uri = uri_of(dir.path() / "main.vorn");
  const json params =
      open(uri, "# vorn-version: 0.6.0\nuse gated::{G}\nuse missing::{G}\nuse fits::{G}\nuse odd::{G}\n");
  ASSERT_EQ(codes(params), (std::vector<std::string>{"E_RES_001", "E_LIB_001", "E_LIB_002"}))
      << params.dump();
  const json& found = params["diagnostics"];
  EXPECT_EQ(found[1]["message"], "library 'gated' requires vorn >=99.0.0, but running " +
                                     std::string(toolchain_version));
  EXPECT_EQ(found[1]["range"], range(1, 0, 15));
  const auto parsed = parse_version_req("=>1.0");
  ASSERT_TRUE(std::holds_alternative<VersionReqError>(parsed));
  EXPECT_EQ(found[2]["message"], "library 'odd' has invalid vorn_version requirement '=>1.0': " +
                                     std::get<VersionReqError>(parsed).message);
  EXPECT_EQ(found[2]["range"], range(4, 0, 13));

  // An imported file is read again on every analysis: a changed requirement is seen at once,
  // also when the file keeps its length.
  write_file(dir.path() / "vendor" / "gated.vlib", library("gated", "<=99.0.0"));
  notify_watched(uri_of(dir.path() / "vendor" / "gated.Vlib"));
  EXPECT_EQ(codes(next_publish(uri)), (std::vector<std::string>{"E_RES_001", "E_LIB_002"}));
}

TEST_F(Analysis, StylesheetFindingsArePublishedAndClearedOnClose) {
  const std::string uri = uri_of(dir.path() / "theme.VSTYLE");
  const std::string text = "/* caf\xC3\xA9 */\n#R1 { lock_level: full; }\n";
  const json params = open(uri, text);
  ASSERT_EQ(codes(params), (std::vector<std::string>{"W052"}));
  const auto [sheet, findings] = parse_stylesheet(text);
  ASSERT_EQ(findings.size(), 1U);
  EXPECT_EQ(params["diagnostics"][0], json(to_lsp_diagnostic(findings[0], text)));
  EXPECT_EQ(params["diagnostics"][0]["range"], range(1, 6, 16));
  EXPECT_EQ(params["diagnostics"][0]["severity"], 2);

  // Located in the stylesheet's own text, even after a syntax error.
  const json broken = open(uri_of(dir.path() / "broken.vstyle"), "wire { color: \n");
  EXPECT_EQ(codes(broken), (std::vector<std::string>{"E050"}));
  EXPECT_EQ(broken["diagnostics"][0]["range"]["start"], json({{"line", 1}, {"character", 0}}));

  // Not stored: saving publishes nothing; closing clears the editor's list.
  server.notify("textDocument/didSave", json{{"textDocument", {{"uri", uri}}}});
  server.notify("textDocument/didClose", json{{"textDocument", {{"uri", uri}}}});
  EXPECT_EQ(next_publish(uri), json({{"uri", uri}, {"diagnostics", json::array()}}));
}

// Findings of every stage reach the editor in stage order, each with its protocol severity: the
// feature gate (a warning) still lets the rule check run, a model error stops it, and the
// empty-canvas hint comes last.
TEST_F(Analysis, EveryStagePublishesInOrder) {
  const std::string part = "part R {\n  pins {\n    p1: passive\n    p2: passive\n  }\n  symbol: r\n}\n";
  const std::string circuit =
      part + "module Top {\n  instances {\n    R1: R\n    R2: R\n  }\n  connections {\n    R1.p1 -> R1.p2\n  }\n}\n";
  const struct {
    const char* name;
    std::string text;
    std::vector<std::pair<std::string, int>> findings;  // code and severity
  } cases[] = {
      {"gate", "# vorn-version: 0.1.0\n" + circuit + "bundle B {\n}\n",
       {{"E_VERSION_003", 2}, {"DRC-E001", 2}, {"DRC-E001", 2}}},
      {"model", "# vorn-version: 0.6.0\n" + circuit + "module M {\n  ports {\n    b: nonsense in\n  }\n}\n",
       {{"E100", 1}}},
      {"hint", "# vorn-version: 0.6.0\nmodule Empty {\n  nets {\n    N: passive\n  }\n}\n" + circuit,
       {{"W_NET_UNUSED", 2}, {"W_MODULE_001", 4}}},
  };
  for (const auto& c : cases) {
    const json params = open(uri_of(dir.path() / (std::string(c.name) + ".vorn")), c.text);
    std::vector<std::pair<std::string, int>> found;
    for (const json& diagnostic : params["diagnostics"]) {
      found.emplace_back(diagnostic.value("code", ""), diagnostic.value("severity", 0));
    }
    EXPECT_EQ(found, c.findings) << c.name << ": " << params.dump();
  }
}

TEST_F(Analysis, DocumentsWithoutALocalPathSkipTheWorkspace) {
  // Beside the document's would-be directory there is nothing to find, and a remote host or an
  // editor buffer has no directory at all: no project finding, no imports.
  for (const std::string& uri : {std::string("untitled:Untitled-1.vorn"),
                                "file://example.com" + dir.path().string() + "/main.vorn"}) {
    const json params = open(uri, importing);
    for (const std::string& code : codes(params)) {
      EXPECT_FALSE(code.starts_with("E_PROJ") || code.starts_with("E_RES") || code.starts_with("E_LIB"))
          << uri << ": " << params.dump();
    }
    // Stored all the same: saving analyses it again, with the same result.
    server.notify("textDocument/didSave", json{{"textDocument", {{"uri", uri}}}});
    EXPECT_EQ(next_publish(uri), params);
  }
}

}  // namespace
}  // namespace vorn::test
