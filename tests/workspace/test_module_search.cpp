// Reading files from disk and finding the file of a module path, on temporary directory trees.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "helpers/test_support.hpp"
#include "workspace/file_system.hpp"
#include "workspace/module_search.hpp"

namespace vorn {
namespace {

namespace fs = std::filesystem;
using test::write_file;

// Only regular files whose contents are valid UTF-8 are read, and an empty file reads as "". A
// directory, a FIFO, a missing path, invalid bytes and devices all give nullopt.
TEST(DiskFileSystem, ReadsOnlyRegularUtf8Files) {
  test::TempDir dir;
  const DiskFileSystem disk;
  write_file(dir.path() / "ok.vorn", "part A {}\n\xC3\xA9");
  write_file(dir.path() / "latin1.vorn", "caf\xE9");
  write_file(dir.path() / "surrogate.vorn", "\xED\xA0\x80");
  write_file(dir.path() / "empty.vorn", "");
  fs::create_directory(dir.path() / "dir.vorn");
  // Opening a FIFO for reading blocks while no writer exists. The time bound below catches a read
  // that waits on it or on /dev/zero.
  ASSERT_EQ(::mkfifo((dir.path() / "fifo.vorn").c_str(), 0600), 0);

  EXPECT_EQ(disk.read_to_string(dir.path() / "ok.vorn"), "part A {}\n\xC3\xA9");
  EXPECT_EQ(disk.read_to_string(dir.path() / "empty.vorn"), "");
  auto start = std::chrono::steady_clock::now();
  for (const char* name : {"latin1.vorn", "surrogate.vorn", "dir.vorn", "fifo.vorn", "missing"}) {
    EXPECT_EQ(disk.read_to_string(dir.path() / name), std::nullopt) << name;
  }
  for (const char* device : {"/dev/zero", "/dev/null"}) {
    EXPECT_EQ(disk.read_to_string(device), std::nullopt) << device;
  }
  // All seven refusals together must finish within five seconds, which rules out waiting on the
  // FIFO or reading /dev/zero without end.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

// exists follows symbolic links. A link to a file counts, and a link to a missing target does not.
// A path below a regular file does not exist.
TEST(DiskFileSystem, ExistsFollowsLinks) {
  test::TempDir dir;
  const DiskFileSystem disk;
  write_file(dir.path() / "file", "x");
  fs::create_directory(dir.path() / "sub");
  fs::create_symlink(dir.path() / "file", dir.path() / "link");
  fs::create_symlink(dir.path() / "gone", dir.path() / "dangling");
  EXPECT_TRUE(disk.exists(dir.path() / "file"));
  EXPECT_TRUE(disk.exists(dir.path() / "sub"));
  EXPECT_TRUE(disk.exists(dir.path() / "link"));
  EXPECT_FALSE(disk.exists(dir.path() / "dangling"));
  EXPECT_FALSE(disk.exists(dir.path() / "missing"));
  EXPECT_FALSE(disk.exists(dir.path() / "file" / "below"));
}

// is_directory follows links. canonical resolves both the link and "." and gives nullopt for a
// missing path. list_directory reports the entry names, and for a missing path, a regular file or
// an empty path it calls nothing.
TEST(DiskFileSystem, DirectoriesListingsAndStamps) {
  test::TempDir dir;
  const DiskFileSystem disk;
  write_file(dir.path() / "file", "x");
  fs::create_directory(dir.path() / "sub");
  fs::create_symlink(dir.path() / "sub", dir.path() / "link");
  EXPECT_TRUE(disk.is_directory(dir.path() / "sub"));
  EXPECT_TRUE(disk.is_directory(dir.path() / "link"));
  EXPECT_FALSE(disk.is_directory(dir.path() / "file"));
  EXPECT_EQ(disk.canonical(dir.path() / "link/."), fs::canonical(dir.path() / "sub"));
  EXPECT_EQ(disk.canonical(dir.path() / "missing"), std::nullopt);

  std::set<std::string> names;
  disk.list_directory(dir.path(), [&names](std::string_view name) { names.emplace(name); });
  EXPECT_EQ(names, (std::set<std::string>{"file", "link", "sub"}));
  for (const fs::path& unlistable : {dir.path() / "missing", dir.path() / "file", fs::path()}) {
    disk.list_directory(unlistable, [](std::string_view name) { ADD_FAILURE() << name; });
  }

  // What changed a moment ago may change again within the same time stamp: no stamp to keep.
  EXPECT_EQ(disk.stamp(dir.path() / "file"), std::nullopt);
  // A missing path has no stamp either.
  EXPECT_EQ(disk.stamp(dir.path() / "missing"), std::nullopt);
  // The root directory has a stamp, and asking again gives an equal stamp.
  const std::optional<FileStamp> root = disk.stamp("/");
  ASSERT_TRUE(root);
  EXPECT_EQ(disk.stamp("/"), root);
}

// A document directory, two library directories and a standard library directory.
class ModuleSearch : public testing::Test {
 protected:
  fs::path doc() const { return root.path() / "doc"; }
  fs::path lib1() const { return root.path() / "lib1"; }
  fs::path lib2() const { return root.path() / "lib2"; }
  fs::path std_parts() const { return root.path() / "std" / "parts"; }

  // Creates all four directories, so each test only has to write its candidate files.
  void SetUp() override {
    for (const auto& d : {doc(), lib1(), lib2(), std_parts()}) fs::create_directories(d);
  }

  // Searches text with doc, then lib1 and lib2 as library directories, and std/parts as the
  // standard library.
  std::optional<fs::path> find(std::string_view text) const {
    ResolverContext context{doc(), {lib1(), lib2()}, std_parts(), {}, disk};
    return find_module_file(context, text);
  }

  test::TempDir root;
  DiskFileSystem disk;
};

// Each step adds a file earlier in the search order, and the result moves to it. The order is the
// document directory, then lib1, then lib2, then the standard library. Directory order outranks
// extension, and within one directory .vlib comes before .vorn.
TEST_F(ModuleSearch, DocumentDirectoryThenLibrariesInOrderThenStandardLibrary) {
  write_file(std_parts() / "m.vlib", "");
  EXPECT_EQ(find("m"), std_parts() / "m.vlib");
  write_file(lib2() / "m.vorn", "");
  EXPECT_EQ(find("m"), lib2() / "m.vorn");
  write_file(lib1() / "m.vorn", "");
  EXPECT_EQ(find("m"), lib1() / "m.vorn");
  write_file(doc() / "m.vorn", "");
  EXPECT_EQ(find("m"), doc() / "m.vorn");  // before the .vlib of a later directory
  write_file(doc() / "m.vlib", "");
  EXPECT_EQ(find("m"), doc() / "m.vlib");  // .vlib before .vorn in one directory
  EXPECT_EQ(find("other"), std::nullopt);
}

// A "/" separated text is joined as subdirectories: "vendor/chips" is tried as vendor/chips.vlib.
TEST_F(ModuleSearch, PathSegmentsAndDottedTexts) {
  write_file(lib2() / "vendor" / "chips.vlib", "");
  EXPECT_EQ(find("vendor/chips"), lib2() / "vendor" / "chips.vlib");

  // With a "." anywhere the text is joined unchanged, without an extension.
  write_file(lib1() / "a.b" / "c.vlib", "");
  // "a.b/c" holds a dot, so only the literal path a.b/c is tried and a.b/c.vlib does not match.
  EXPECT_EQ(find("a.b/c"), std::nullopt);
  write_file(lib1() / "a.b" / "c", "");
  EXPECT_EQ(find("a.b/c"), lib1() / "a.b" / "c");
  write_file(std_parts() / "x.vlib", "");
  // "x.vlib" is found as written, and "x.vlib.vlib" is not taken to mean that file.
  EXPECT_EQ(find("x.vlib"), std_parts() / "x.vlib");
  EXPECT_EQ(find("x.vlib.vlib"), std::nullopt);
  // A NUL byte does not end the name early.
  EXPECT_EQ(find(std::string_view("x.vlib\0junk", 11)), std::nullopt);
  // Reading a path with the same embedded NUL also fails, so the reader does not cut the name
  // short either.
  EXPECT_EQ(disk.read_to_string(std_parts() / std::string("x.vlib\0junk", 11)), std::nullopt);
}

// An absolute text stands in place of each search directory. A file outside them all is found, and
// the name with no extension still gets .vlib added.
TEST_F(ModuleSearch, AbsoluteTextReplacesTheDirectory) {
  test::TempDir elsewhere;
  write_file(elsewhere.path() / "abs.vorn", "");
  write_file(elsewhere.path() / "plain.vlib", "");
  EXPECT_EQ(find((elsewhere.path() / "abs.vorn").string()), elsewhere.path() / "abs.vorn");
  EXPECT_EQ(find((elsewhere.path() / "plain").string()), elsewhere.path() / "plain.vlib");
}

// An empty text probes the file names ".vorn" and ".vlib". Once both exist in lib2, .vlib is
// preferred.
TEST_F(ModuleSearch, EmptyTextProbesHiddenExtensionNames) {
  EXPECT_EQ(find(""), std::nullopt);
  write_file(lib2() / ".vorn", "");
  EXPECT_EQ(find(""), lib2() / ".vorn");
  write_file(lib2() / ".vlib", "");
  EXPECT_EQ(find(""), lib2() / ".vlib");
}

// The search checks only that a path exists. The directory d.vlib in lib1 therefore wins over the
// real file in lib2, and reading it gives nothing.
TEST_F(ModuleSearch, DirectoryCandidateIsFoundButReadsAsNothing) {
  fs::create_directories(lib1() / "d.vlib");
  write_file(lib2() / "d.vlib", "part P {}");
  ASSERT_EQ(find("d"), lib1() / "d.vlib");
  EXPECT_EQ(disk.read_to_string(*find("d")), std::nullopt);
}

// The dangling link in doc is no candidate, so lib1 is used. A link to an existing file is a
// candidate and, being in doc, wins.
TEST_F(ModuleSearch, DanglingLinkIsNoCandidate) {
  fs::create_symlink(root.path() / "nowhere", doc() / "n.vlib");
  write_file(lib1() / "n.vlib", "");
  EXPECT_EQ(find("n"), lib1() / "n.vlib");
  fs::create_symlink(lib1() / "n.vlib", doc() / "n.vorn");
  EXPECT_EQ(find("n"), doc() / "n.vorn");
}

// has_source_extension holds only for the exact lower-case extension "vorn". file_extension takes
// the text after the last dot of the last component: "gz" for b.tar.gz, "" for a trailing dot, and
// nullopt for a name whose only dot leads it.
TEST(SourceExtension, OnlyLowerCaseVorn) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"/a/b.vorn", true},   {"b.vorn", true},     {"/a/b.c.vorn", true},  {"/a/b.VORN", false},
      {"/a/b.vlib", false},  {"/a/.vorn", false},  {"/a/b", false},        {"/a.vorn/b", false},
      {"/a/b.vorn.", false}, {"/a/b.vorn~", false}, {"/a/..", false},
  };
  for (const auto& [path, source] : cases) {
    EXPECT_EQ(has_source_extension(file_extension(path)), source) << path;
  }
  EXPECT_EQ(file_extension("/a/b.tar.gz"), "gz");
  EXPECT_EQ(file_extension("/a/b."), "");
  EXPECT_EQ(file_extension("/a/.hidden"), std::nullopt);
}

}  // namespace
}  // namespace vorn
