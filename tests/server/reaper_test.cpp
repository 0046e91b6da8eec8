// Snapshots replaced by an analysis are freed on the reaper's thread, a closed document's before
// the close returns, and nothing queued outlives the reaper.
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/analysis.hpp"
#include "lsp_client.hpp"
#include "memory_file_system.hpp"
#include "server/backend.hpp"
#include "server/lsp_server.hpp"
#include "server/reaper.hpp"

namespace vorn::test {
namespace {

std::shared_ptr<const DocumentState> snapshot(std::string text) {
  return std::make_shared<const DocumentState>(std::move(text));
}

// A snapshot a request still holds stays whole; everything else dropped is gone once drop_now
// returns, and whatever is still queued when the reaper goes is freed before it is gone.
TEST(Reaper, FreesWhatNobodyElseHolds) {
  std::vector<std::weak_ptr<const DocumentState>> dropped;
  const std::shared_ptr<const DocumentState> held = snapshot("held by a request\n");
  {
    Reaper reaper;
    reaper.drop(held, 0);
    for (int number = 0; number < 50; ++number) {
      auto state = snapshot(std::string(2000, 'x') + std::to_string(number));
      dropped.push_back(state);
      reaper.drop(std::move(state), 0);
    }
    auto last = snapshot("freed in place");
    const std::weak_ptr<const DocumentState> watched = last;
    reaper.drop_now(std::move(last), 0);
    EXPECT_TRUE(watched.expired());
    for (const auto& state : dropped) EXPECT_TRUE(state.expired());
    EXPECT_EQ(held.use_count(), 1);
    EXPECT_EQ(held->text, "held by a request\n");

    for (int number = 0; number < 50; ++number) {
      auto state = snapshot(std::to_string(number));
      dropped.push_back(state);
      reaper.drop(std::move(state), 0);
    }
  }
  for (const auto& state : dropped) EXPECT_TRUE(state.expired());
  EXPECT_EQ(held->text, "held by a request\n");
}

// The states the analyses of the server below built, in order.
std::mutex built_mutex;
std::vector<std::weak_ptr<const DocumentState>> built;

void serve_watched(int input, int output) {
  LspServer server(input, output);
  MemoryWorkspace workspace;
  Backend backend(server.client(), workspace.workspace);
  backend.analyzer = [](std::string_view uri, std::string&& text, const Workspace& context) {
    Analysis analysis = analyze(uri, std::move(text), context);
    const std::lock_guard lock(built_mutex);
    built.push_back(analysis.state);
    return analysis;
  };
  register_handlers(server, backend);
  server.serve();
}

// Every state replaced while typing, and the last one, are gone once the close is done: what the
// process holds after a close does not depend on the reaper's progress.
TEST(Reaper, CloseFreesEveryState) {
  built.clear();
  ServerProcess server(serve_watched);
  server.initialize();
  const std::string uri = "file:///tmp/vorn-test/closed.vorn";
  server.notify("textDocument/didOpen", did_open(uri, "module A {\n}\n"));
  server.next_publish();
  for (int number = 2; number < 5; ++number) {
    const std::string text = "module B" + std::to_string(number) + " {\n}\n";
    server.notify("textDocument/didChange",
                  json{{"textDocument", {{"uri", uri}, {"version", number}}},
                       {"contentChanges", json::array({{{"text", text}}})}});
    server.next_publish();
  }
  server.notify("textDocument/didClose", json{{"textDocument", {{"uri", uri}}}});
  server.next_publish();
  server.request(1, "textDocument/documentSymbol", json{{"textDocument", {{"uri", uri}}}});
  EXPECT_EQ(server.read_message(), response(1, nullptr));
  const std::lock_guard lock(built_mutex);
  ASSERT_EQ(built.size(), 4U);
  for (const auto& state : built) EXPECT_TRUE(state.expired());
  server.shut_down();
}

}  // namespace
}  // namespace vorn::test
