// How a document finds its project file, settings, standard library and library directories, on
// temporary directory trees with an environment of the test's own.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "helpers/test_support.hpp"
#include "syntax/parse_source.hpp"
#include "workspace/workspace.hpp"
#include "workspace/workspace_setup.hpp"

namespace vorn {
namespace {

namespace fs = std::filesystem;
using test::write_file;

// Where the built-in library would be; nothing is written there.
const fs::path builtin_root = "/vorn-test-builtin/vorn-embedded-stdlib/stdlib";

// A workspace on the real disk with the given environment. Its built-in extraction answers
// builtin_root and writes nothing.
std::unique_ptr<Workspace> disk_workspace(Environment environment = {}) {
  return std::make_unique<Workspace>(std::make_unique<DiskFileSystem>(), std::move(environment),
                                     [] { return std::optional<fs::path>(builtin_root); });
}

// One shared disk reader for the free functions that take a file system.
const DiskFileSystem disk;

// Only entries whose extension is exactly lower-case "vproj" count, directories included, and the
// smallest name in byte order wins. For example, B.vproj comes before a.vproj, b.vproj and a name
// starting with a non-ASCII byte.
TEST(FindProjectFile, SmallestNameWithExactExtension) {
  struct Case {
    std::string name;
    std::vector<std::string> files;
    std::vector<std::string> dirs;
    std::optional<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"none", {"a.vorn"}, {}, std::nullopt},
      {"upper_case_extension", {"a.VPROJ"}, {}, std::nullopt},
      {"hidden_name_has_no_extension", {".vproj"}, {}, std::nullopt},
      {"longer_extension", {"a.vproj.bak", "b.vprojx"}, {}, std::nullopt},
      {"one", {"z.vorn", "proj.vproj"}, {}, "proj.vproj"},
      {"smallest_in_byte_order", {"b.vproj", "a.vproj", "B.vproj", "\xC3\xA9.vproj"}, {}, "B.vproj"},
      {"directory_counts", {"x.vproj"}, {"a.vproj"}, "a.vproj"},
      {"two_dots", {"my.app.vproj"}, {}, "my.app.vproj"},
  };
  // Each case gets its own temporary directory, so one case's files cannot affect another's.
  for (const auto& c : cases) {
    test::TempDir dir;
    for (const auto& f : c.files) write_file(dir.path() / f, "");
    for (const auto& d : c.dirs) fs::create_directory(dir.path() / d);
    std::optional<fs::path> expected;
    if (c.expected) expected = dir.path() / *c.expected;
    EXPECT_EQ(find_project_file(disk, dir.path()), expected) << c.name;
  }
  // A missing folder, or a regular file given as the folder, yields no project.
  test::TempDir dir;
  EXPECT_EQ(find_project_file(disk, dir.path() / "missing"), std::nullopt);
  write_file(dir.path() / "file", "");
  EXPECT_EQ(find_project_file(disk, dir.path() / "file"), std::nullopt);
}

// A relative and an absolute library path, with the embedded standard library switched off.
constexpr const char* project_with_libraries =
    "project {\n"
    "  name: \"demo\"\n"
    "  use_embedded_stdlib: false\n"
    "  libraries {\n"
    "    mine: { path: \"libs/mine\" }\n"
    "    theirs: { path: \"/opt/theirs\" }\n"
    "  }\n"
    "}\n";

// Entries keep their written order, and their paths stay as written.
TEST(ReadProjectSettings, LibrariesAndSwitch) {
  test::TempDir dir;
  write_file(dir.path() / "p.vproj", project_with_libraries);
  ProjectSettings settings = read_project_settings(disk, dir.path() / "p.vproj");
  ASSERT_EQ(settings.library_entries.size(), 2u);
  EXPECT_EQ(settings.library_entries[0].path, "libs/mine");
  EXPECT_EQ(settings.library_entries[1].path, "/opt/theirs");
  EXPECT_FALSE(settings.use_embedded_stdlib);
}

// A syntax error, a file that is not valid UTF-8, a directory, a FIFO and a missing file all give
// the defaults: no libraries and the embedded library on. The false in latin1.vproj is therefore
// not taken.
TEST(ReadProjectSettings, UnusableProjectGivesDefaults) {
  test::TempDir dir;
  write_file(dir.path() / "syntax.vproj", "project { libraries { a { path: \"x\" } }");
  write_file(dir.path() / "latin1.vproj",
             "project {\n  name: \"caf\xE9\"\n  use_embedded_stdlib: false\n}\n");
  fs::create_directory(dir.path() / "dir.vproj");
  ASSERT_EQ(::mkfifo((dir.path() / "fifo.vproj").c_str(), 0600), 0);
  for (const char* name : {"syntax.vproj", "latin1.vproj", "dir.vproj", "fifo.vproj", "gone.vproj"}) {
    ProjectSettings settings = read_project_settings(disk, dir.path() / name);
    EXPECT_TRUE(settings.library_entries.empty()) << name;
    EXPECT_TRUE(settings.use_embedded_stdlib) << name;
  }
  // No project path gives the same defaults.
  ProjectSettings none = read_project_settings(disk, std::nullopt);
  EXPECT_TRUE(none.library_entries.empty());
  EXPECT_TRUE(none.use_embedded_stdlib);
}

TEST(ReportMissingProject, FirstUseStatementWithoutProject) {
  constexpr std::string_view text = "part P {}\nuse lib::A\nuse other::B\n";
  std::vector<UseStmt> uses = parse_source(text).ast.uses;
  ASSERT_EQ(uses.size(), 2u);
  std::optional<SourceDiagnostic> finding = report_missing_project(std::nullopt, uses);
  ASSERT_TRUE(finding);
  // Compared in the order message, code, span, severity and kind.
  EXPECT_EQ(*finding,
            (SourceDiagnostic{"project file (.vproj) not found next to this file; create one to "
                              "declare library paths and stdlib location",
                              "E_PROJ_001", uses[0].span, severity_error, 1}));
  EXPECT_EQ(finding->span.line, 2u);
  EXPECT_EQ(report_missing_project(fs::path("/p/x.vproj"), uses), std::nullopt);
  EXPECT_EQ(report_missing_project(std::nullopt, {}), std::nullopt);
}

// The first steps together, as a document's analysis runs them.
TEST(WorkspaceSteps, ProjectPresenceDecidesTheReportAndTheLibrary) {
  // An upper-case extension is no project, so the use statement draws E_PROJ_001. A broken project
  // file still counts as present: it suppresses the report and gives defaults, so the switch stays
  // on.
  const auto workspace = disk_workspace();
  const std::vector<UseStmt> uses = parse_source("use lib::A\n").ast.uses;

  test::TempDir upper_only;
  write_file(upper_only.path() / "a.VPROJ", "project {}\n");
  auto none = find_project_file(disk, upper_only.path());
  EXPECT_EQ(none, std::nullopt);
  auto missing = report_missing_project(none, uses);
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->code, "E_PROJ_001");

  test::TempDir broken;
  write_file(broken.path() / "p.vproj", "project { use_embedded_stdlib: false");
  auto project = find_project_file(disk, broken.path());
  ASSERT_EQ(project, broken.path() / "p.vproj");
  ProjectSettings settings = read_project_settings(disk, project);
  EXPECT_EQ(report_missing_project(project, uses), std::nullopt);
  EXPECT_TRUE(settings.library_entries.empty());
  EXPECT_TRUE(settings.use_embedded_stdlib);
  // With the switch on and no stdlib/parts next to the project, the choice is the embedded
  // library's parts when it can be extracted, otherwise the relative "stdlib/parts".
  const fs::path stdlib = choose_stdlib_dir(*workspace, project, settings.use_embedded_stdlib);
  auto embedded = workspace->builtin_library_dir();
  EXPECT_EQ(stdlib, embedded ? *embedded / "parts" : fs::path("stdlib/parts"));
}

// The directory a document would use when nothing else is chosen: the built-in library's parts,
// or, when it cannot be extracted here, the relative fallback.
fs::path embedded_parts_or_fallback(const Workspace& workspace) {
  auto embedded = workspace.builtin_library_dir();
  return embedded ? *embedded / "parts" : fs::path("stdlib/parts");
}

// With the switch off, the relative "stdlib/parts" is returned whether or not there is a project.
// With it on, the embedded parts or that fallback is returned.
TEST(ChooseStdlibDir, ProjectOwnThenEmbeddedThenRelative) {
  const auto workspace = disk_workspace();
  test::TempDir dir;
  const fs::path project = dir.path() / "p.vproj";
  write_file(project, "project {}\n");
  EXPECT_EQ(choose_stdlib_dir(*workspace, project, false), fs::path("stdlib/parts"));
  EXPECT_EQ(choose_stdlib_dir(*workspace, std::nullopt, false), fs::path("stdlib/parts"));
  EXPECT_EQ(choose_stdlib_dir(*workspace, project, true), embedded_parts_or_fallback(*workspace));
  EXPECT_EQ(choose_stdlib_dir(*workspace, std::nullopt, true), embedded_parts_or_fallback(*workspace));

  // A regular file at stdlib/parts next to the project is not used, so the relative fallback
  // stays.
  write_file(dir.path() / "stdlib" / "parts", "a file, not a directory");
  EXPECT_EQ(choose_stdlib_dir(*workspace, project, false), fs::path("stdlib/parts"));
  fs::remove(dir.path() / "stdlib" / "parts");
  test::TempDir target;
  fs::create_symlink(target.path(), dir.path() / "stdlib" / "parts");  // links are followed
  // A project's own stdlib/parts directory, here reached through a link, wins with either switch
  // value.
  EXPECT_EQ(choose_stdlib_dir(*workspace, project, true), dir.path() / "stdlib" / "parts");
  EXPECT_EQ(choose_stdlib_dir(*workspace, project, false), dir.path() / "stdlib" / "parts");
}

// Library directory assembly with HOME and VORN_LIBRARY_PATH under the test's control.
class CollectLibraryDirs : public testing::Test {
 protected:
  // HOME points into the temporary root, and the project file lives in proj, so relative entries
  // are joined against proj.
  void SetUp() override {
    env.set("HOME", (root.path() / "home").string());
    fs::create_directories(project_dir());
    write_file(project_file(), "project {}\n");
  }
  fs::path project_dir() const { return root.path() / "proj"; }
  fs::path project_file() const { return project_dir() / "p.vproj"; }
  fs::path canonical(const fs::path& p) const { return fs::canonical(p); }

  // Wraps each path as an entry named lib and builds a fresh disk workspace from env on each call,
  // so variables set later in a test take effect.
  std::vector<fs::path> collect(const std::vector<std::string>& paths, const fs::path& stdlib,
                                bool embedded = false) {
    std::vector<LibraryEntry> entries;
    for (const auto& p : paths) entries.push_back({"lib", p});
    return collect_library_dirs(*disk_workspace(env), project_file(), entries, stdlib, embedded);
  }

  Environment env;
  test::TempDir root;
};

// Existing directories become canonical, while missing ones are joined to the project directory
// unchanged. "~" and ${VORN_T_ROOT} are expanded, the absolute path is kept, and "" gives the
// project directory. "libs/a/", "link", "libs//a", "~/lib/." and "missing/b/" repeat earlier
// entries and are dropped. Last comes /s1/s2, from /s1/s2/s3/parts.
TEST_F(CollectLibraryDirs, ProjectEntriesExpandedJoinedAndMadeCanonical) {
  fs::create_directories(project_dir() / "libs" / "a");
  fs::create_directories(root.path() / "home" / "lib");
  fs::create_directories(root.path() / "var" / "x");
  fs::create_symlink(project_dir() / "libs" / "a", project_dir() / "link");
  env.set("VORN_T_ROOT", root.path().string());
  const std::vector<fs::path> got =
      collect({"libs/a", "missing/b", "~/lib", "${VORN_T_ROOT}/var/x", "/nowhere/abs", "",
               "libs/a/", "link", "libs//a", "~/lib/.", "missing/b/"},
              fs::path("/s1/s2/s3/parts"));
  const std::vector<fs::path> expected = {
      canonical(project_dir() / "libs" / "a"),
      project_dir() / "missing/b",
      canonical(root.path() / "home" / "lib"),
      canonical(root.path() / "var" / "x"),
      "/nowhere/abs",
      canonical(project_dir()),
      "/s1/s2",  // the standard library's grandparent, always added
  };
  EXPECT_EQ(got, expected);
}

// VORN_LIBRARY_PATH is split on ":". Its missing relative entries stay as written, not joined to
// the project, and its empty segment stays "". Entries equal to earlier ones are dropped: ~/lib,
// envlib/ and the trailing empty segment.
TEST_F(CollectLibraryDirs, EnvironmentEntriesAfterProjectOnesWithoutRepeats) {
  fs::create_directories(root.path() / "home" / "lib");
  fs::create_directories(root.path() / "envlib");
  env.set("VORN_LIBRARY_PATH", "vorn-t-none-a::vorn-t-none-b:" + (root.path() / "envlib").string() +
                                   ":~/lib:" + (root.path() / "envlib").string() + "/:");
  const std::vector<fs::path> got = collect({"~/lib"}, fs::path("/s1/s2/s3/parts"));
  const std::vector<fs::path> expected = {
      canonical(root.path() / "home" / "lib"), "vorn-t-none-a", "", "vorn-t-none-b",
      canonical(root.path() / "envlib"),       "/s1/s2",
  };
  EXPECT_EQ(got, expected);
}

// An empty variable yields one "" entry. A value that is not valid UTF-8 adds nothing at all.
TEST_F(CollectLibraryDirs, EmptyAndNonUnicodeEnvironment) {
  env.set("VORN_LIBRARY_PATH", "");
  EXPECT_EQ(collect({}, fs::path("/s1/s2/s3/parts")), (std::vector<fs::path>{"", "/s1/s2"}));
  env.set("VORN_LIBRARY_PATH", "/a\xFF");
  EXPECT_EQ(collect({}, fs::path("/s1/s2/s3/parts")), (std::vector<fs::path>{"/s1/s2"}));
}

// The relative standard library "stdlib/parts" adds the empty path, and "parts" adds nothing.
TEST_F(CollectLibraryDirs, RelativeStandardLibraryEndsWithTheEmptyPath) {
  const fs::path stdlib = choose_stdlib_dir(*disk_workspace(), project_file(), false);
  ASSERT_EQ(stdlib, fs::path("stdlib/parts"));
  EXPECT_EQ(collect({}, stdlib, false), (std::vector<fs::path>{""}));
  EXPECT_EQ(collect({}, fs::path("parts"), false), (std::vector<fs::path>{}));
}

// The project's own stdlib/parts yields the project directory once.
TEST_F(CollectLibraryDirs, ProjectStandardLibraryGivesTheProjectDirectory) {
  fs::create_directories(project_dir() / "stdlib" / "parts");
  const fs::path stdlib = choose_stdlib_dir(*disk_workspace(), project_file(), true);
  ASSERT_EQ(stdlib, project_dir() / "stdlib" / "parts");
  // The built-in library is not in use, so nothing follows the project directory.
  EXPECT_EQ(collect({}, stdlib, true), (std::vector<fs::path>{project_dir()}));
}

// With the built-in library chosen, its parent directory appears twice when the embedded flag is
// true and once when it is false.
TEST_F(CollectLibraryDirs, BuiltInLibraryRepeatsItsDirectory) {
  auto embedded = disk_workspace()->builtin_library_dir();
  ASSERT_TRUE(embedded);
  const fs::path stdlib = choose_stdlib_dir(*disk_workspace(), project_file(), true);
  ASSERT_EQ(stdlib, *embedded / "parts");
  EXPECT_EQ(collect({}, stdlib, true),
            (std::vector<fs::path>{embedded->parent_path(), embedded->parent_path()}));
  EXPECT_EQ(collect({}, stdlib, false), (std::vector<fs::path>{embedded->parent_path()}));
}

}  // namespace
}  // namespace vorn
