// Asks a workspace over the disk, extracting below TMPDIR as the server does, for the built-in
// library's directory in a fresh process and prints what it saw, one line per observation.
//   probe once            the result of one call
//   probe twice           two results; between them the first result's parts/passive.vlib is
//                         removed, and "absent" after them shows the second call wrote nothing
//   probe retry BLOCKER   two results; between them the file BLOCKER is removed, so a second
//                         attempt could now succeed
//   probe threads         the distinct results of 8 concurrent first calls
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "workspace/embedded_stdlib.hpp"
#include "workspace/workspace.hpp"

namespace {

std::string show(const std::optional<std::filesystem::path>& result) {
  return result ? result->string() : std::string("none");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  std::optional<std::string> tmpdir;
  if (const char* value = std::getenv("TMPDIR")) tmpdir.emplace(value);
  const vorn::Workspace workspace(std::make_unique<vorn::DiskFileSystem>(), vorn::Environment(),
                                  [tmpdir] { return vorn::extract_embedded_stdlib(tmpdir); });
  auto embedded_stdlib_dir = [&workspace] { return workspace.builtin_library_dir(); };
  std::string_view mode = argv[1];
  if (mode == "once") {
    std::printf("%s\n", show(embedded_stdlib_dir()).c_str());
  } else if (mode == "twice") {
    auto first = embedded_stdlib_dir();
    std::printf("%s\n", show(first).c_str());
    std::error_code ec;
    if (first) std::filesystem::remove(*first / "parts" / "passive.vlib", ec);
    auto second = embedded_stdlib_dir();
    std::printf("%s\n", show(second).c_str());
    bool present = first && std::filesystem::exists(*first / "parts" / "passive.vlib", ec);
    std::printf("%s\n", present ? "present" : "absent");
  } else if (mode == "retry" && argc == 3) {
    std::printf("%s\n", show(embedded_stdlib_dir()).c_str());
    std::error_code ec;
    std::filesystem::remove(argv[2], ec);
    std::printf("%s\n", show(embedded_stdlib_dir()).c_str());
  } else if (mode == "threads") {
    std::vector<std::string> results(8);
    std::vector<std::thread> threads;
    for (auto& result : results) {
      threads.emplace_back([&result, &embedded_stdlib_dir] { result = show(embedded_stdlib_dir()); });
    }
    for (auto& thread : threads) thread.join();
    for (const auto& result : std::set<std::string>(results.begin(), results.end())) {
      std::printf("%s\n", result.c_str());
    }
  } else {
    return 2;
  }
  return 0;
}
