// The built-in standard library: its compiled-in tree, the writer, and the once-per-process
// extraction below TMPDIR (watched through a helper process, since only the first call extracts).

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "helpers/test_support.hpp"
#include "workspace/embedded_stdlib.hpp"

// Read by run_probe to copy the current environment into the probe's.
extern char** environ;

namespace vorn {
namespace {

namespace fs = std::filesystem;

// The parts directory's children in writing order. Each child path carries its directory prefix.
const std::vector<std::string_view> kPartFiles = {
    "parts/antenna.vlib",      "parts/connector.vlib", "parts/electromechanical.vlib",
    "parts/ic.vlib",           "parts/measurement.vlib", "parts/optical.vlib",
    "parts/passive.vlib",      "parts/power.vlib",     "parts/semiconductor.vlib",
    "parts/signal.vlib",       "parts/simulation.vlib", "parts/sources.vlib",
    "parts/switches.vlib",     "parts/thermal.vlib",   "parts/transducer.vlib"};

// Reads the whole file as raw bytes; a path that cannot be opened reads as the empty string.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Truncates first, so an existing file ends up holding exactly `contents`.
void write_file(const fs::path& path, std::string_view contents) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << contents;
}

// Searches only the top level of the tree and throws when no entry has exactly that path.
const EmbeddedEntry& top_entry(std::string_view path) {
  for (const auto& entry : embedded_stdlib_tree()) {
    if (entry.path == path) return entry;
  }
  throw std::runtime_error("no such entry");
}

// Every file of the tree with its full relative path, in writing order.
std::vector<const EmbeddedEntry*> all_files() {
  std::vector<const EmbeddedEntry*> files;
  // A std::function so the lambda can call itself; each directory's children are visited in place,
  // which keeps files in writing order.
  std::function<void(std::span<const EmbeddedEntry>)> walk = [&](auto entries) {
    for (const auto& entry : entries) {
      if (entry.kind == EmbeddedKind::File) {
        files.push_back(&entry);
      } else {
        walk(entry.child_entries());
      }
    }
  };
  walk(embedded_stdlib_tree());
  return files;
}

// Index 2 is parts and index 3 is themes. 15 part files + 2 themes + LICENSE + README.md = 19
// files.
TEST(EmbeddedTree, HoldsTheLibraryFilesInWritingOrder) {
  auto top = embedded_stdlib_tree();
  ASSERT_EQ(top.size(), 4u);
  const std::vector<std::pair<std::string_view, EmbeddedKind>> expected_top = {
      {"LICENSE", EmbeddedKind::File},
      {"README.md", EmbeddedKind::File},
      {"parts", EmbeddedKind::Directory},
      {"themes", EmbeddedKind::Directory}};
  for (std::size_t i = 0; i < top.size(); ++i) {
    EXPECT_EQ(top[i].path, expected_top[i].first);
    EXPECT_EQ(top[i].kind, expected_top[i].second);
  }
  std::vector<std::string_view> parts;
  for (const auto& child : top[2].child_entries()) parts.push_back(child.path);
  EXPECT_EQ(parts, kPartFiles);
  std::vector<std::string_view> themes;
  for (const auto& child : top[3].child_entries()) themes.push_back(child.path);
  EXPECT_EQ(themes, (std::vector<std::string_view>{"themes/dark.vstyle", "themes/default.vstyle"}));

  // The contents are the library files byte for byte, taken at build time.
  auto files = all_files();
  EXPECT_EQ(files.size(), 19u);
  for (const auto* file : files) {
    // VORN_STDLIB_DIR names the library directory on disk; every embedded file must equal its
    // counterpart there.
    EXPECT_EQ(file->contents, read_file(fs::path(VORN_STDLIB_DIR) / std::string(file->path)))
        << file->path;
  }
}

// The parts directory is created before the call; an edited library file and a file that is not in
// the tree are put there first.
TEST(WriteEmbeddedDir, WritesChildrenBelowRootAndLeavesOtherFiles) {
  test::TempDir root;
  const auto& parts = top_entry("parts");
  fs::create_directory(root.path() / "parts");
  write_file(root.path() / "parts/passive.vlib", "edited");
  write_file(root.path() / "parts/extra.vlib", "mine");

  // write_embedded_dir returns false on success and true on failure.
  ASSERT_FALSE(write_embedded_dir(parts, root.path()));
  for (const auto& child : parts.child_entries()) {
    EXPECT_EQ(read_file(root.path() / std::string(child.path)), child.contents) << child.path;
  }
  EXPECT_EQ(read_file(root.path() / "parts/extra.vlib"), "mine");
  // Child paths already include their directory: nothing lands at root/parts/parts.
  EXPECT_FALSE(fs::exists(root.path() / "parts/parts"));
}

// Entries built by hand: kind, path, contents, children pointer, children count. Only "a" is made
// beforehand; the nested "a/b" has to be created by the writer.
TEST(WriteEmbeddedDir, RecursesIntoNestedDirectories) {
  const EmbeddedEntry inner[] = {{EmbeddedKind::File, "a/b/y.txt", "why", nullptr, 0}};
  const EmbeddedEntry outer[] = {{EmbeddedKind::File, "a/x.txt", "ex", nullptr, 0},
                                 {EmbeddedKind::Directory, "a/b", {}, inner, 1}};
  const EmbeddedEntry dir{EmbeddedKind::Directory, "a", {}, outer, 2};
  test::TempDir root;
  fs::create_directory(root.path() / "a");
  ASSERT_FALSE(write_embedded_dir(dir, root.path()));
  EXPECT_EQ(read_file(root.path() / "a/x.txt"), "ex");
  EXPECT_EQ(read_file(root.path() / "a/b/y.txt"), "why");
}

// Things planted where the writer goes: each makes it fail, stops the walk, and nothing is written
// through a link.
TEST(WriteEmbeddedDir, RefusesPlantedLinksAndNonFiles) {
  struct Case {
    const char* name;
    std::function<void(const fs::path& root, const fs::path& victim)> plant;
  };
  const std::vector<Case> cases = {
      {"link to a file in place of a library file",
       [](const fs::path& root, const fs::path& victim) {
         // antenna.vlib is the first child, so the plant is met before anything else is written.
         fs::create_symlink(victim / "target.txt", root / "parts/antenna.vlib");
       }},
      {"link to a directory in place of the parts directory",
       [](const fs::path& root, const fs::path& victim) {
         fs::remove(root / "parts");
         fs::create_directory_symlink(victim, root / "parts");
       }},
      {"directory in place of a library file",
       [](const fs::path& root, const fs::path&) {
         fs::create_directory(root / "parts/antenna.vlib");
       }},
      {"FIFO in place of a library file",
       [](const fs::path& root, const fs::path&) {
         // An ASSERT inside the lambda only returns from the lambda; the failure still marks the
         // test.
         ASSERT_EQ(::mkfifo((root / "parts/antenna.vlib").c_str(), 0644), 0);
       }},
  };
  for (const auto& c : cases) {
    test::TempDir root;
    test::TempDir victim;
    write_file(victim.path() / "target.txt", "keep");
    fs::create_directory(root.path() / "parts");
    c.plant(root.path(), victim.path());
    // true means failure.
    EXPECT_TRUE(write_embedded_dir(top_entry("parts"), root.path())) << c.name;
    EXPECT_EQ(read_file(victim.path() / "target.txt"), "keep") << c.name;
    // The victim directory still holds only target.txt, so nothing was created through the link.
    EXPECT_EQ(std::distance(fs::directory_iterator(victim.path()), fs::directory_iterator()), 1)
        << c.name;
    // The first error ends the walk.
    EXPECT_FALSE(fs::exists(root.path() / "parts/connector.vlib")) << c.name;
  }
}

// A hard link in our own directory is a regular file: it is replaced, and what it links to keeps
// its contents.
TEST(WriteEmbeddedDir, ReplacesAPlantedHardLinkWithoutWritingThroughIt) {
  test::TempDir root;
  test::TempDir victim;
  write_file(victim.path() / "target.txt", "keep");
  fs::create_directory(root.path() / "parts");
  // The hard link count rises to 2 here; seeing it back at 1 below shows the writer put a new file
  // in place instead of writing into the shared one.
  fs::create_hard_link(victim.path() / "target.txt", root.path() / "parts/antenna.vlib");
  EXPECT_FALSE(write_embedded_dir(top_entry("parts"), root.path()));
  EXPECT_EQ(read_file(victim.path() / "target.txt"), "keep");
  EXPECT_EQ(fs::hard_link_count(victim.path() / "target.txt"), 1u);
  EXPECT_EQ(read_file(root.path() / "parts/antenna.vlib"),
            top_entry("parts").child_entries()[0].contents);
}

// Two writers rewrite the tree while a reader opens and reads a file again and again: every read
// sees the whole file, and no temporary file is left behind.
TEST(WriteEmbeddedDir, ConcurrentReaderNeverSeesAPartialFile) {
  // Child 6 is passive.vlib. One write beforehand makes sure the watched file exists before the
  // reader starts.
  test::TempDir root;
  const EmbeddedEntry& parts = top_entry("parts");
  fs::create_directory(root.path() / "parts");
  ASSERT_FALSE(write_embedded_dir(parts, root.path()));
  const std::string expected(parts.child_entries()[6].contents);
  const fs::path watched = root.path() / "parts/passive.vlib";

  std::atomic<bool> stop{false};
  std::atomic<int> failures{0};
  auto writer = [&] {
    while (!stop.load()) {
      // A true return is a failed write; any failure from the two racing writers fails the test.
      if (write_embedded_dir(parts, root.path())) failures.fetch_add(1);
    }
  };
  std::thread first(writer);
  std::thread second(writer);
  int torn = 0;
  // Any read that differs from the whole expected file counts as torn.
  for (int i = 0; i < 1000; ++i) {
    if (read_file(watched) != expected) ++torn;
  }
  stop.store(true);
  first.join();
  second.join();
  EXPECT_EQ(torn, 0);
  EXPECT_EQ(failures.load(), 0);
  // Leftover temporary files would show as names starting with a dot.
  for (const auto& entry : fs::directory_iterator(root.path() / "parts")) {
    EXPECT_FALSE(entry.path().filename().string().starts_with(".")) << entry.path();
  }
}

TEST(WriteEmbeddedDir, RefusesARootThatIsALinkOrNotOurs) {
  test::TempDir base;
  fs::create_directory(base.path() / "real");
  fs::create_directory_symlink(base.path() / "real", base.path() / "link");
  // A root reached through a directory link is refused, and nothing lands in the directory it
  // points to.
  EXPECT_TRUE(write_embedded_dir(top_entry("parts"), base.path() / "link"));
  EXPECT_FALSE(fs::exists(base.path() / "real/parts"));

  // Only root can chown the directory to another uid, so the rest is skipped otherwise.
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a directory to another owner";
  ASSERT_EQ(::chown((base.path() / "real").c_str(), 65534, 65534), 0);
  EXPECT_TRUE(write_embedded_dir(top_entry("parts"), base.path() / "real"));
  EXPECT_FALSE(fs::exists(base.path() / "real/parts"));
}

// --- Extraction, in a fresh helper process per scenario. ---

struct ProbeRun {
  // Stays -1 when the pipe cannot be made or the probe does not exit normally.
  int exit_code = -1;
  std::vector<std::string> lines;
};

// Runs the probe with TMPDIR set to `tmpdir` (unset when nothing) in the directory `cwd`.
ProbeRun run_probe(const std::vector<std::string>& args, const std::optional<std::string>& tmpdir,
                   const fs::path& cwd) {
  // 7 is the length of "TMPDIR=". Every existing TMPDIR entry is dropped, so the probe sees either
  // the one added next or none.
  std::vector<std::string> env_strings;
  for (char** e = environ; *e != nullptr; ++e) {
    if (std::strncmp(*e, "TMPDIR=", 7) != 0) env_strings.emplace_back(*e);
  }
  if (tmpdir) env_strings.push_back("TMPDIR=" + *tmpdir);
  std::vector<char*> envp;
  for (auto& s : env_strings) envp.push_back(s.data());
  envp.push_back(nullptr);
  // VORN_STDLIB_PROBE is the helper's path, used as argv[0] because execve does not search PATH.
  // argv and envp are built before fork so the child only redirects, changes directory and execs.
  std::vector<std::string> arg_strings = {VORN_STDLIB_PROBE};
  arg_strings.insert(arg_strings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& s : arg_strings) argv.push_back(s.data());
  argv.push_back(nullptr);

  // The child's stdout goes into the pipe. Exit 126 means chdir failed and 127 means execve
  // failed.
  int fds[2];
  if (::pipe(fds) != 0) return {};
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(fds[1], STDOUT_FILENO);
    ::close(fds[0]);
    ::close(fds[1]);
    if (::chdir(cwd.c_str()) != 0) ::_exit(126);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(fds[1]);
  // The write end is closed first so that read sees end of file once the probe exits. The pipe is
  // drained before waitpid, so a probe with a lot of output cannot block on a full pipe.
  std::string out;
  char buffer[4096];
  ssize_t n;
  while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<std::size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ProbeRun run;
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  // Split into lines without their newlines.
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) run.lines.push_back(line);
  return run;
}

// Runs the probe in the test's own current directory.
ProbeRun run_probe(const std::vector<std::string>& args, const std::optional<std::string>& tmpdir) {
  return run_probe(args, tmpdir, fs::current_path());
}

using Lines = std::vector<std::string>;

// The extraction root is TMPDIR/vorn-embedded-stdlib/stdlib. In "twice" the probe prints the path
// from each of two calls and then whether passive.vlib exists.
TEST(EmbeddedStdlibDir, ExtractsOnceAndAnswersTheSamePath) {
  test::TempDir tmp;
  const std::string root = (tmp.path() / "vorn-embedded-stdlib/stdlib").string();
  auto run = run_probe({"twice"}, tmp.path().string());
  ASSERT_EQ(run.exit_code, 0);
  // The second call found the removed file missing and did not write it again.
  EXPECT_EQ(run.lines, (Lines{root, root, "absent"}));
  for (const auto* file : all_files()) {
    if (file->path == "parts/passive.vlib") continue;
    EXPECT_EQ(read_file(fs::path(root) / std::string(file->path)), file->contents) << file->path;
  }

  // Concurrent first calls all wait for the one extraction.
  run = run_probe({"threads"}, tmp.path().string());
  EXPECT_EQ(run.lines, (Lines{root}));
}

TEST(EmbeddedStdlibDir, TakesTmpdirByteForByte) {
  test::TempDir tmp;
  // A missing temporary directory is created with its parents.
  const std::string t = (tmp.path() / "t").string();
  // The directory t does not exist before this run.
  auto run = run_probe({"once"}, t);
  EXPECT_EQ(run.lines, (Lines{t + "/vorn-embedded-stdlib/stdlib"}));
  EXPECT_TRUE(fs::is_regular_file(t + "/vorn-embedded-stdlib/stdlib/parts/passive.vlib"));

  // Bytes that are not UTF-8 are taken as they are.
  const std::string raw = (tmp.path() / "r\xff\xfe").string();
  run = run_probe({"once"}, raw);
  EXPECT_EQ(run.lines, (Lines{raw + "/vorn-embedded-stdlib/stdlib"}));
  EXPECT_TRUE(fs::is_regular_file(raw + "/vorn-embedded-stdlib/stdlib/LICENSE"));

  // A trailing slash adds no second separator.
  run = run_probe({"once"}, t + "/");
  EXPECT_EQ(run.lines, (Lines{t + "/vorn-embedded-stdlib/stdlib"}));

  // Set but empty: a relative root below the current directory.
  run = run_probe({"once"}, std::string(), tmp.path());
  EXPECT_EQ(run.lines, (Lines{"vorn-embedded-stdlib/stdlib"}));
  EXPECT_TRUE(fs::is_regular_file(tmp.path() / "vorn-embedded-stdlib/stdlib/themes/dark.vstyle"));

  // Unset: /tmp.
  run = run_probe({"once"}, std::nullopt);
  EXPECT_EQ(run.lines, (Lines{"/tmp/vorn-embedded-stdlib/stdlib"}));
}

// TMPDIR points below a regular file, so the first call's directories cannot be made. Both calls
// print "none", and after the probe removes the blocker, target is still never created.
TEST(EmbeddedStdlibDir, FailureIsKeptWithoutANewAttempt) {
  test::TempDir tmp;
  const fs::path blocker = tmp.path() / "blocker";
  write_file(blocker, "a file where a directory should go");
  const fs::path target = blocker / "sub";
  // The probe removes the blocker between its two calls; the second call must not try again.
  auto run = run_probe({"retry", blocker.string()}, target.string());
  ASSERT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.lines, (Lines{"none", "none"}));
  EXPECT_FALSE(fs::exists(blocker));
  EXPECT_FALSE(fs::exists(target));
}

// Each probe is a new process, so the second run extracts again: it restores the edited library
// file and leaves extra.vlib alone.
TEST(EmbeddedStdlibDir, NextProcessRestoresEditedFilesAndKeepsOthers) {
  test::TempDir tmp;
  const fs::path root = tmp.path() / "vorn-embedded-stdlib/stdlib";
  ASSERT_EQ(run_probe({"once"}, tmp.path().string()).lines, (Lines{root.string()}));
  write_file(root / "parts/passive.vlib", "edited by the user");
  write_file(root / "parts/extra.vlib", "extra");
  ASSERT_EQ(run_probe({"once"}, tmp.path().string()).lines, (Lines{root.string()}));
  EXPECT_EQ(read_file(root / "parts/passive.vlib"), top_entry("parts").child_entries()[6].contents);
  EXPECT_EQ(read_file(root / "parts/extra.vlib"), "extra");
}

// Something another local user could plant below the shared temporary directory: each makes the
// extraction fail (answer none) and nothing is written where the plant points.
TEST(EmbeddedStdlibDir, RefusesPlantedLinksAndForeignDirectories) {
  // Cases that need root are skipped one by one with continue, so the others still run without
  // root.
  struct Case {
    const char* name;
    bool needs_root;
    std::function<void(const fs::path& tmp, const fs::path& decoy)> plant;
  };
  const std::vector<Case> cases = {
      {"link as vorn-embedded-stdlib", false,
       [](const fs::path& tmp, const fs::path& decoy) {
         fs::create_directory_symlink(decoy, tmp / "vorn-embedded-stdlib");
       }},
      {"link as stdlib", false,
       [](const fs::path& tmp, const fs::path& decoy) {
         fs::create_directory(tmp / "vorn-embedded-stdlib");
         fs::create_directory_symlink(decoy, tmp / "vorn-embedded-stdlib/stdlib");
       }},
      {"link as parts", false,
       [](const fs::path& tmp, const fs::path& decoy) {
         fs::create_directories(tmp / "vorn-embedded-stdlib/stdlib");
         fs::create_directory_symlink(decoy, tmp / "vorn-embedded-stdlib/stdlib/parts");
       }},
      {"link as a library file", false,
       [](const fs::path& tmp, const fs::path& decoy) {
         fs::create_directories(tmp / "vorn-embedded-stdlib/stdlib");
         fs::create_symlink(decoy / "victim", tmp / "vorn-embedded-stdlib/stdlib/LICENSE");
       }},
      {"file as vorn-embedded-stdlib", false,
       [](const fs::path& tmp, const fs::path&) { write_file(tmp / "vorn-embedded-stdlib", "x"); }},
      {"vorn-embedded-stdlib of another owner", true,
       [](const fs::path& tmp, const fs::path&) {
         fs::create_directory(tmp / "vorn-embedded-stdlib");
         ASSERT_EQ(::chown((tmp / "vorn-embedded-stdlib").c_str(), 65534, 65534), 0);
       }},
      {"themes of another owner", true,
       [](const fs::path& tmp, const fs::path&) {
         fs::create_directories(tmp / "vorn-embedded-stdlib/stdlib/themes");
         ASSERT_EQ(::chown((tmp / "vorn-embedded-stdlib/stdlib/themes").c_str(), 65534, 65534), 0);
       }},
  };
  for (const auto& c : cases) {
    if (c.needs_root && ::geteuid() != 0) continue;
    test::TempDir tmp;
    test::TempDir decoy;
    write_file(decoy.path() / "victim", "keep");
    c.plant(tmp.path(), decoy.path());
    // Each case gets a fresh TMPDIR and decoy. "none" means extraction failed, and the decoy must
    // still hold only its untouched victim file.
    auto run = run_probe({"once"}, tmp.path().string());
    EXPECT_EQ(run.lines, (Lines{"none"})) << c.name;
    EXPECT_EQ(read_file(decoy.path() / "victim"), "keep") << c.name;
    EXPECT_EQ(std::distance(fs::directory_iterator(decoy.path()), fs::directory_iterator()), 1)
        << c.name;
  }
}

}  // namespace
}  // namespace vorn
