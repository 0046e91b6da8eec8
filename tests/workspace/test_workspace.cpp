// What a workspace keeps between analyses: the project lookup of a folder while the folder is
// unchanged, a project's settings while its file is unchanged, and the one built-in extraction.
#include "workspace/workspace.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "memory_file_system.hpp"

namespace vorn {
namespace {

namespace fs = std::filesystem;

using test::MemoryWorkspace;

TEST(Workspace, ProjectLookupKeptWhileTheFolderIsUnchanged) {
  MemoryWorkspace memory;
  memory.files->write("/p/main.vorn", "");
  EXPECT_EQ(memory.workspace.project_file("/p"), std::nullopt);
  EXPECT_EQ(memory.workspace.project_file("/p"), std::nullopt);
  EXPECT_EQ(memory.files->listings, 1U);

  // A new entry changes the folder: listed again, and the project is found.
  memory.files->write("/p/b.vproj", "project {}\n");
  EXPECT_EQ(memory.workspace.project_file("/p"), fs::path("/p/b.vproj"));
  memory.files->write("/p/a.vproj", "project {}\n");
  EXPECT_EQ(memory.workspace.project_file("/p"), fs::path("/p/a.vproj"));
  EXPECT_EQ(memory.workspace.project_file("/p"), fs::path("/p/a.vproj"));
  EXPECT_EQ(memory.files->listings, 3U);

  // Forgetting lists again even though nothing changed; a folder without a stamp is never kept.
  memory.workspace.forget_folders();
  EXPECT_EQ(memory.workspace.project_file("/p"), fs::path("/p/a.vproj"));
  EXPECT_EQ(memory.files->listings, 4U);
  EXPECT_EQ(memory.workspace.project_file("/missing"), std::nullopt);
  EXPECT_EQ(memory.workspace.project_file("/missing"), std::nullopt);
  EXPECT_EQ(memory.files->listings, 6U);
}

TEST(Workspace, ProjectSettingsFollowTheFile) {
  MemoryWorkspace memory;
  const fs::path project = "/p/p.vproj";
  memory.files->write(project, "project {\n  use_embedded_stdlib: false\n}\n");
  EXPECT_FALSE(memory.workspace.project_settings(project).use_embedded_stdlib);
  memory.files->write(project, "project {\n  libraries {\n    a: { path: \"x\" }\n  }\n}\n");
  const ProjectSettings changed = memory.workspace.project_settings(project);
  EXPECT_TRUE(changed.use_embedded_stdlib);
  ASSERT_EQ(changed.library_entries.size(), 1U);
  EXPECT_EQ(changed.library_entries[0].path, "x");
  memory.files->remove(project);
  EXPECT_TRUE(memory.workspace.project_settings(project).library_entries.empty());
  EXPECT_TRUE(memory.workspace.project_settings(std::nullopt).use_embedded_stdlib);
}

TEST(Workspace, BuiltinLibraryExtractedOnceWhenFirstAsked) {
  std::atomic<int> runs = 0;
  MemoryWorkspace memory([&runs] {
    ++runs;
    return std::optional<fs::path>("/t/vorn-embedded-stdlib/stdlib");
  });
  EXPECT_EQ(runs, 0);
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i) {
    threads.emplace_back([&memory] {
      EXPECT_EQ(memory.workspace.builtin_library_dir(), fs::path("/t/vorn-embedded-stdlib/stdlib"));
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(runs, 1);

  // A failed extraction, thrown or answered, is kept as nothing.
  int failures = 0;
  MemoryWorkspace throwing([&failures]() -> std::optional<fs::path> {
    ++failures;
    throw std::runtime_error("disk full");
  });
  EXPECT_EQ(throwing.workspace.builtin_library_dir(), std::nullopt);
  EXPECT_EQ(throwing.workspace.builtin_library_dir(), std::nullopt);
  EXPECT_EQ(failures, 1);
  EXPECT_EQ(MemoryWorkspace().workspace.builtin_library_dir(), std::nullopt);
}

TEST(Environment, FirstEntryOfANameCounts) {
  const char* entries[] = {"A=1", "B=x=y", "A=2", "NOEQUALS", "=empty-name", "C=", nullptr};
  const Environment env = Environment::from_entries(entries);
  EXPECT_EQ(env.find("A"), "1");
  EXPECT_EQ(env.find("B"), "x=y");
  EXPECT_EQ(env.find("C"), "");
  EXPECT_EQ(env.find("NOEQUALS"), std::nullopt);
  EXPECT_EQ(env.find("B=x"), std::nullopt);
  EXPECT_EQ(Environment::from_entries(nullptr).find("A"), std::nullopt);
}

}  // namespace
}  // namespace vorn
