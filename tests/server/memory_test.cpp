// Freed memory goes back to the system after a close, a failed analysis, a text that shrank by
// much, and once in a pause after work, never after a plain keystroke; a replaced or closed
// document's states are all freed before the next message is handled.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "analysis/analysis.hpp"
#include "lsp_client.hpp"
#include "memory_file_system.hpp"
#include "server/backend.hpp"
#include "server/lsp_server.hpp"
#include "server/memory_policy.hpp"

namespace vorn::test {
namespace {

constexpr std::size_t mib = 1024 * 1024;

TEST(MemoryPolicy, TrimsWhereMemoryIsNotNeededSoon) {
  int trims = 0;
  MemoryPolicy policy([&trims] { ++trims; });
  const MemoryPolicy::Clock::time_point start;
  EXPECT_EQ(policy.idle(start), std::nullopt);
  EXPECT_EQ(trims, 0) << "a pause before any work";
  policy.replaced(3 * mib, 3 * mib + 1);
  policy.replaced(0, 2 * mib);
  policy.replaced(2 * mib, mib + 1);
  EXPECT_EQ(trims, 0) << "keystrokes, an open and a text less than 1 MiB shorter";
  EXPECT_EQ(policy.idle(start), std::nullopt);
  EXPECT_EQ(policy.idle(start), std::nullopt);
  EXPECT_EQ(trims, 1) << "one trim a pause, only after work";

  // The next pause comes too soon after that trim: it waits for the interval to end.
  policy.replaced(mib, mib);
  const auto due = start + policy.idle_trim_interval;
  EXPECT_EQ(policy.idle(start + policy.idle_delay), due);
  EXPECT_EQ(trims, 1);
  EXPECT_EQ(policy.idle(due), std::nullopt);
  EXPECT_EQ(trims, 2);

  policy.replaced(3 * mib, 2 * mib);
  EXPECT_EQ(trims, 3) << "a text 1 MiB shorter";
  EXPECT_EQ(policy.idle(due + policy.idle_trim_interval), std::nullopt);
  EXPECT_EQ(trims, 3) << "the shrink's trim covered its work";
  policy.closed();
  policy.failed();
  EXPECT_EQ(trims, 5) << "closes and failures trim at once, however recent the last trim";
}

// The trims and the states of the server below; analyses of URIs naming "failing" throw.
std::atomic<int> server_trims{0};
std::mutex built_mutex;
std::vector<std::weak_ptr<const DocumentState>> built;

std::function<void(int, int)> counting_server(std::chrono::milliseconds idle_delay) {
  return [idle_delay](int input, int output) {
    LspServer server(input, output);
    MemoryWorkspace workspace;
    Backend backend(server.client(), workspace.workspace);
    backend.memory = MemoryPolicy([] { ++server_trims; });
    backend.memory.idle_delay = idle_delay;
    backend.analyzer = [](std::string_view uri, std::string&& text, const Workspace& context) {
      if (uri.find("failing") != std::string_view::npos) throw std::bad_alloc();
      Analysis analysis = analyze(uri, std::move(text), context);
      const std::lock_guard lock(built_mutex);
      built.push_back(analysis.state);
      return analysis;
    };
    register_handlers(server, backend);
    server.serve();
  };
}

json change(std::string_view uri, int version, std::string_view text) {
  return json{{"textDocument", {{"uri", uri}, {"version", version}}},
              {"contentChanges", json::array({{{"text", text}}})}};
}

// Answered once everything sent before it has been handled.
void settle(ServerProcess& server, int id) {
  server.request(id, "textDocument/documentSymbol",
                 json{{"textDocument", {{"uri", "file:///tmp/vorn-test/none.vorn"}}}});
  EXPECT_EQ(server.read_message(), response(id, nullptr));
}

// Typing trims nothing however far it goes; a failed analysis and a close trim at once. Every
// state replaced while typing, and the last one, are gone once the close is done: what the
// process holds after a close does not depend on timing.
TEST(MemoryPolicy, ServerTrimsAfterFailuresAndClosesOnly) {
  server_trims = 0;
  built.clear();
  ServerProcess server(counting_server(std::chrono::hours(1)));
  server.initialize();
  const std::string uri = "file:///tmp/vorn-test/closed.vorn";
  server.notify("textDocument/didOpen", did_open(uri, "module A {\n}\n"));
  server.next_publish();
  for (int number = 2; number < 5; ++number) {
    server.notify("textDocument/didChange",
                  change(uri, number, "module B" + std::to_string(number) + " {\n}\n"));
    server.next_publish();
  }
  settle(server, 1);
  EXPECT_EQ(server_trims, 0);

  const std::string failing = "file:///tmp/vorn-test/failing.vorn";
  server.notify("textDocument/didOpen", did_open(failing, "module F {\n}\n"));
  EXPECT_EQ((*server.read_message())["method"], "window/showMessage");
  settle(server, 2);
  EXPECT_EQ(server_trims, 1);

  server.notify("textDocument/didClose", json{{"textDocument", {{"uri", uri}}}});
  server.next_publish();
  server.request(3, "textDocument/documentSymbol", json{{"textDocument", {{"uri", uri}}}});
  EXPECT_EQ(server.read_message(), response(3, nullptr));
  EXPECT_EQ(server_trims, 2);
  {
    const std::lock_guard lock(built_mutex);
    ASSERT_EQ(built.size(), 4U);
    for (const auto& state : built) EXPECT_TRUE(state.expired());
  }
  server.shut_down();
}

// A pause after a keystroke gives its memory back once, however long the pause lasts.
TEST(MemoryPolicy, ServerTrimsOnceInAPause) {
  server_trims = 0;
  ServerProcess server(counting_server(std::chrono::milliseconds(5)));
  server.initialize();
  const std::string uri = "file:///tmp/vorn-test/paused.vorn";
  server.notify("textDocument/didOpen", did_open(uri, "module A {\n}\n"));
  server.next_publish();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (server_trims == 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(server_trims, 1);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(server_trims, 1);
  server.shut_down();
}

}  // namespace
}  // namespace vorn::test
