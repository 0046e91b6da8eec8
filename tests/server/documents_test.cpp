// Document synchronisation through the built binary: what is analysed, stored and published.
#include <gtest/gtest.h>

#include <set>

#include "lsp_client.hpp"
#include "server/protocol.hpp"
#include "syntax/parse_source.hpp"

namespace vorn::test {
namespace {

const std::string broken = "# vorn-version: 0.6.0\nmodule M {\n  instances {\n    r1: \n  }\n}\n";
// Only the version header, so there is no finding and an empty diagnostics list is published.
const std::string fine = "# vorn-version: 0.6.0\n";

// Builds didChange params for `uri` with the version fixed at 2.
json change(std::string_view uri, json changes) {
  return json{{"textDocument", {{"uri", uri}, {"version", 2}}}, {"contentChanges", std::move(changes)}};
}

json text_document(std::string_view uri) { return json{{"textDocument", {{"uri", uri}}}}; }

// Each test gets its own server process, so documents stored in one test are not seen in another.
class Documents : public ::testing::Test {
 protected:
  void SetUp() override { server.initialize(); }

  void TearDown() override { server.shut_down(); }

  // The one diagnostic published for a broken text: the syntax error at its span.
  void expect_broken(const json& params, std::string_view uri) {
    EXPECT_EQ(params["uri"], uri);
    ASSERT_EQ(params["diagnostics"].size(), 1U) << params.dump();
    const json& diagnostic = params["diagnostics"][0];
    EXPECT_EQ(diagnostic["code"], "E001");
    EXPECT_EQ(diagnostic["severity"], 1);
    EXPECT_EQ(diagnostic["source"], "vorn");
    // The expected range and message come from parsing the same text directly, so the check
    // follows the parser instead of copying its output.
    const ParseResult parsed = parse_source(broken);
    ASSERT_EQ(parsed.diagnostics.size(), 1U);
    EXPECT_EQ(diagnostic["range"], json(span_to_range(parsed.diagnostics[0].span, broken)));
    EXPECT_EQ(diagnostic["range"]["start"], json({{"line", 3}, {"character", 8}}));
    EXPECT_EQ(diagnostic["message"], parsed.diagnostics[0].message);
  }

  ServerProcess server;
};

TEST_F(Documents, OpenChangeSaveClosePublish) {
  const std::string uri = "file:///tmp/vorn-test/main.vorn";
  server.notify("textDocument/didOpen", did_open(uri, broken));
  expect_broken(server.next_publish(), uri);

  server.notify("textDocument/didChange", change(uri, json::array({{{"text", fine}}})));
  // The empty result is still published, which clears the earlier error.
  EXPECT_EQ(server.next_publish(), json({{"uri", uri}, {"diagnostics", json::array()}}));

  server.notify("textDocument/didChange", change(uri, json::array()));  // nothing happens

  // The first change is the whole text, whatever range it carries; later entries are ignored.
  const json ranged = {{"range", {{"start", {{"line", 0}, {"character", 0}}},
                                  {"end", {{"line", 0}, {"character", 1}}}}},
                       {"rangeLength", 1},
                       {"text", broken}};
  // Only the first entry counts and its range is ignored, so the text is broken again. Had the
  // empty change above published anything, this read would have received it instead.
  server.notify("textDocument/didChange", change(uri, json::array({ranged, {{"text", fine}}})));
  expect_broken(server.next_publish(), uri);

  // Save re-analyses the stored text, not the one the editor sends along.
  server.notify("textDocument/didSave", json{{"textDocument", {{"uri", uri}}}, {"text", fine}});
  expect_broken(server.next_publish(), uri);

  server.notify("textDocument/didClose", text_document(uri));
  // Closing publishes an empty list and removes the document from the store.
  EXPECT_EQ(server.next_publish(), json({{"uri", uri}, {"diagnostics", json::array()}}));

  server.notify("textDocument/didSave", text_document(uri));  // no longer stored: nothing
  server.notify("textDocument/didSave", text_document("file:///never/opened.vorn"));
  server.notify("textDocument/didClose", text_document("file:///never/opened.vorn"));
  // This empty publish for a never-opened uri comes from the close, which shows that the two saves
  // before it sent nothing.
  EXPECT_EQ(server.next_publish(), json({{"uri", "file:///never/opened.vorn"}, {"diagnostics", json::array()}}));
}

// The extension is matched regardless of case, and a uri without a local path is analysed too.
TEST_F(Documents, KindFollowsThePathExtension) {
  const struct {
    std::string_view uri;
    bool analysed;
  } cases[] = {
      {"file:///tmp/vorn-test/x.VORN", true},
      {"file:///tmp/vorn-test/lib.Vlib", true},
      {"untitled:Untitled-1.vorn", true},  // no local path: still parsed
      {"file:///tmp/vorn-test/notes.txt", false},
      {"file:///tmp/vorn-test/noextension", false},
  };
  for (const auto& c : cases) {
    server.notify("textDocument/didOpen", did_open(c.uri, broken));
    const json params = server.next_publish();
    if (c.analysed) {
      expect_broken(params, c.uri);
    } else {
      // A document that is not analysed still gets an empty publish when it is opened.
      EXPECT_EQ(params, json({{"uri", c.uri}, {"diagnostics", json::array()}})) << c.uri;
    }
    // Only analysed documents are stored, and so only they are re-analysed on save.
    server.notify("textDocument/didSave", text_document(c.uri));
    // When the document is not analysed there is nothing to read here; a stray publish would be
    // taken by the next round's open check.
    if (c.analysed) expect_broken(server.next_publish(), c.uri);
  }
}

// The store is keyed by the uri string as sent. "%41" is not decoded, so the save under "A.vorn"
// finds nothing, and the next publish comes from the save under the encoded key.
TEST_F(Documents, KeyIsTheUriTextAsReceived) {
  const std::string encoded = "file:///tmp/vorn-test/%41.vorn";
  server.notify("textDocument/didOpen", did_open(encoded, broken));
  expect_broken(server.next_publish(), encoded);
  server.notify("textDocument/didSave", text_document("file:///tmp/vorn-test/A.vorn"));  // other key
  server.notify("textDocument/didSave", text_document(encoded));
  expect_broken(server.next_publish(), encoded);
}

TEST_F(Documents, WatchedProjectOrLibraryChangeReanalysesStoredDocuments) {
  // Each entry is a change of type 2 for one uri.
  const auto watched = [](std::initializer_list<std::string_view> uris) {
    json changes = json::array();
    for (const std::string_view uri : uris) changes.push_back({{"uri", uri}, {"type", 2}});
    return json{{"changes", changes}};
  };
  // An empty store: nothing to re-analyse, so the next message is the first open's publish.
  server.notify("workspace/didChangeWatchedFiles", watched({"file:///p/lib.vlib"}));
  const std::string a = "file:///tmp/vorn-test/a.vorn", b = "file:///tmp/vorn-test/b.Vlib";
  // Two analysed documents and one that is not analysed are opened, and each open's publish is
  // discarded, so only a and b are stored.
  for (const std::string& uri : {a, b, std::string("file:///tmp/vorn-test/notes.txt")}) {
    server.notify("textDocument/didOpen", did_open(uri, broken));
    server.next_publish();
  }

  // The first list (.vorn, .vstyle and a path merely named vlib) and the empty list trigger
  // nothing. ".VLIB" and the last list, which holds a .vproj uri with a query and a fragment, do.
  const struct {
    json params;
    bool reanalysed;
  } cases[] = {
      {watched({"file:///p/main.vorn", "file:///p/style.vstyle", "file:///p/vlib"}), false},
      {watched({}), false},
      {watched({"file:///p/lib.VLIB"}), true},
      {watched({"file:///p/notes.txt", "file:///p/project.vproj?x#y"}), true},
  };
  for (const auto& c : cases) {
    server.notify("workspace/didChangeWatchedFiles", c.params);
    if (!c.reanalysed) continue;  // a stray publish would be read in place of a later one
    std::set<std::string> published;
    // There is one publish per stored document, a and b but not notes.txt. Their order is not
    // fixed, so they are collected in a set.
    for (int i = 0; i < 2; ++i) {
      const json params = server.next_publish();
      expect_broken(params, params["uri"].get<std::string>());
      published.insert(params["uri"].get<std::string>());
    }
    EXPECT_EQ(published, (std::set<std::string>{a, b})) << c.params.dump();
  }
}

// Each notification has a member of the wrong type: a numeric uri, a string for contentChanges, a
// numeric range, or an array for textDocument. Each is dropped without a publish.
TEST_F(Documents, UndecodableParamsAreDropped) {
  server.notify("textDocument/didOpen", json{{"textDocument", {{"uri", 5}, {"text", broken}}}});
  server.notify("textDocument/didChange", json{{"textDocument", {{"uri", "file:///a.vorn"}}},
                                               {"contentChanges", "text"}});
  server.notify("textDocument/didChange", change("file:///a.vorn", json::array({{{"range", 1}}})));
  server.notify("textDocument/didClose", json{{"textDocument", json::array()}});
  // Still serving: the next answer is the one to "shutdown" in TearDown.
}

}  // namespace
}  // namespace vorn::test
