// Work a newer message makes useless: a change followed at once by another change or a close of
// its document is stored but not analysed, a run of watched-file batches re-analyses once, and
// nothing is ever answered or published out of order.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "analysis/analysis.hpp"
#include "lsp_client.hpp"
#include "memory_file_system.hpp"
#include "server/backend.hpp"
#include "server/lsp_server.hpp"

namespace vorn::test {
namespace {

// The analyses of the server below, in order, and the gate that holds the next one until the
// test has sent what should be waiting behind it.
std::mutex analysed_mutex;
std::vector<std::string> analysed;
std::atomic<bool> held{false};
std::atomic<bool> holding{false};

// Each publication ends with a finding naming the text it came from.
Analysis marked_analysis(std::string_view uri, std::string&& text, const Workspace& workspace) {
  holding = held.load();
  while (held) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  holding = false;
  {
    std::lock_guard lock(analysed_mutex);
    analysed.push_back(text);
  }
  const std::string mark = "analysed " + text;
  Analysis analysis = analyze(uri, std::move(text), workspace);
  analysis.findings.push_back(SourceDiagnostic{mark, std::nullopt, {}, 3, FindingKind::Other});
  return analysis;
}

void serve_marked(int input, int output) {
  LspServer server(input, output);
  MemoryWorkspace workspace;
  Backend backend(server.client(), workspace.workspace);
  backend.analyzer = marked_analysis;
  register_handlers(server, backend);
  server.serve();
}

const std::string uri = "file:///tmp/vorn-test/typed.vorn";

std::string version(int number) { return "module V" + std::to_string(number) + " {\n}\n"; }

json change(int number) {
  return json{{"textDocument", {{"uri", uri}, {"version", number}}},
              {"contentChanges", json::array({{{"text", version(number)}}})}};
}

json document() { return json{{"textDocument", {{"uri", uri}}}}; }

class Superseded : public ::testing::Test {
 protected:
  void SetUp() override {
    analysed.clear();
    server.initialize();
    server.notify("textDocument/didOpen", did_open(uri, version(0)));
    EXPECT_EQ(mark_of(server.next_publish()), version(0));
  }

  void TearDown() override {
    held = false;
    server.shut_down();
  }

  // Sends change 1 and holds its analysis while `behind` is sent, so all of it waits in the
  // queue when the analysis goes on.
  void hold_change_one(const std::vector<std::pair<std::string, json>>& behind) {
    held = true;
    server.notify("textDocument/didChange", change(1));
    while (!holding) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    int id = 0;
    for (const auto& [method, params] : behind) {
      if (method.starts_with("textDocument/document")) {
        server.request(++id, method, params);
      } else {
        server.notify(method, params);
      }
    }
    // The reader decodes these small messages in far less time than this.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    held = false;
  }

  static std::string mark_of(const json& publication) {
    const json& diagnostics = publication["diagnostics"];
    if (diagnostics.empty()) return "";
    const std::string message = diagnostics.back()["message"];
    return message.starts_with("analysed ") ? message.substr(9) : message;
  }

  // The module names of the outline in answer `id`.
  std::string outline_of(int id) {
    const std::optional<json> answer = server.read_message();
    if (!answer || answer->value("id", 0) != id) return "no answer " + std::to_string(id);
    return (*answer)["result"].at(0)["name"];
  }

  static std::vector<std::string> analyses() {
    std::lock_guard lock(analysed_mutex);
    return analysed;
  }

  ServerProcess server{serve_marked};
};

TEST_F(Superseded, RequestBetweenChangesSeesTheFirstAndOnlyTheNewestOfARunIsAnalysed) {
  hold_change_one({{"textDocument/didChange", change(2)},
                   {"textDocument/documentSymbol", document()},
                   {"textDocument/didChange", change(3)},
                   {"textDocument/didChange", change(4)},
                   {"textDocument/didChange", change(5)},
                   {"textDocument/documentSymbol", document()}});
  EXPECT_EQ(mark_of(server.next_publish()), version(1));
  EXPECT_EQ(mark_of(server.next_publish()), version(2));
  EXPECT_EQ(outline_of(1), "V2");
  EXPECT_EQ(mark_of(server.next_publish()), version(5));
  EXPECT_EQ(outline_of(2), "V5");
  EXPECT_EQ(analyses(), (std::vector<std::string>{version(0), version(1), version(2), version(5)}));
}

TEST_F(Superseded, SkippedChangeIsStoredForWhatFollows) {
  // A save after the newest change analyses its text; a change without text replaces nothing,
  // so the one before it is analysed.
  hold_change_one({{"textDocument/didChange", change(2)},
                   {"textDocument/didChange", change(3)},
                   {"textDocument/didSave", document()},
                   {"textDocument/didChange", change(4)},
                   {"textDocument/didChange", json{{"textDocument", {{"uri", uri}}}, {"contentChanges", json::array()}}},
                   {"textDocument/documentSymbol", document()}});
  EXPECT_EQ(mark_of(server.next_publish()), version(1));
  EXPECT_EQ(mark_of(server.next_publish()), version(3));
  EXPECT_EQ(mark_of(server.next_publish()), version(3));
  EXPECT_EQ(mark_of(server.next_publish()), version(4));
  EXPECT_EQ(outline_of(1), "V4");
  EXPECT_EQ(analyses(),
            (std::vector<std::string>{version(0), version(1), version(3), version(3), version(4)}));
}

TEST_F(Superseded, ChangeBeforeACloseOrOfAnotherDocument) {
  const std::string other = "file:///tmp/vorn-test/other.vorn";
  json other_change = change(7);
  other_change["textDocument"]["uri"] = other;
  hold_change_one({{"textDocument/didChange", change(2)},
                   {"textDocument/didChange", other_change},
                   {"textDocument/didChange", change(3)},
                   {"textDocument/didClose", document()}});
  EXPECT_EQ(mark_of(server.next_publish()), version(1));
  EXPECT_EQ(mark_of(server.next_publish()), version(2));
  const json other_published = server.next_publish();
  EXPECT_EQ(other_published["uri"], other);
  EXPECT_EQ(mark_of(other_published), version(7));
  EXPECT_EQ(server.next_publish(), json({{"uri", uri}, {"diagnostics", json::array()}}));
  EXPECT_EQ(analyses(), (std::vector<std::string>{version(0), version(1), version(2), version(7)}));
}

TEST_F(Superseded, RunOfWatchedFileBatchesReanalysesOnce) {
  const json project{{"changes", json::array({{{"uri", "file:///tmp/vorn-test/p.vproj"}, {"type", 2}}})}};
  const json unrelated{{"changes", json::array({{{"uri", "file:///tmp/vorn-test/notes.txt"}, {"type", 2}}})}};
  hold_change_one({{"workspace/didChangeWatchedFiles", project},
                   {"workspace/didChangeWatchedFiles", unrelated},
                   {"workspace/didChangeWatchedFiles", project},
                   {"workspace/didChangeWatchedFiles", unrelated},
                   {"textDocument/documentSymbol", document()},
                   {"workspace/didChangeWatchedFiles", unrelated}});
  EXPECT_EQ(mark_of(server.next_publish()), version(1));
  EXPECT_EQ(mark_of(server.next_publish()), version(1));
  EXPECT_EQ(outline_of(1), "V1");
  EXPECT_EQ(analyses(), (std::vector<std::string>{version(0), version(1), version(1)}));
}

}  // namespace
}  // namespace vorn::test
