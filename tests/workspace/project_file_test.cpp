// The project file reader, and the whole-file read that refuses anything but regular files.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <variant>
#include <vector>

#include "grammar/grammar.hpp"
#include "helpers/test_support.hpp"
#include "workspace/file_read.hpp"
#include "workspace/project_file.hpp"

namespace vorn {
namespace {

namespace fs = std::filesystem;

// Parses a project file that must succeed. On failure it records a non-fatal failure with the
// first error and the text, then returns a default ProjectFileRead so the calling test goes on
// checking against defaults.
ProjectFileRead read_ok(std::string_view text) {
  auto result = parse_project_file(text);
  if (auto* errors = std::get_if<std::vector<SourceDiagnostic>>(&result)) {
    ADD_FAILURE() << "unexpected parse failure: " << (errors->empty() ? "" : errors->front().message)
                  << "\nin:\n" << text;
    return {};
  }
  return std::get<ProjectFileRead>(std::move(result));
}

std::string project(std::string_view body) { return "project {\n" + std::string(body) + "\n}\n"; }

// Reader warnings always have warning severity and kind Other, so this builds one for comparing
// whole warning vectors at once.
SourceDiagnostic warning(std::string message, const char* code, Span span) {
  return SourceDiagnostic{std::move(message), std::string(code), span, severity_warning, FindingKind::Other};
}

// An empty block keeps every default: an empty name, pitch 2.54 with 2 subdivisions, auto routing
// with label-style power and ground nets, all five DRC checks on, and the embedded stdlib in use.
TEST(ProjectFile, EmptyBlockGivesEveryDefault) {
  auto read = read_ok("project {}");
  const ProjectConfig& c = read.config;
  EXPECT_TRUE(read.warnings.empty());
  EXPECT_EQ(c.name, "");
  EXPECT_FALSE(c.version);
  EXPECT_FALSE(c.stdlib_version);
  EXPECT_FALSE(c.defaults.footprint);
  EXPECT_FALSE(c.defaults.tolerance);
  EXPECT_TRUE(c.libraries.empty());
  EXPECT_EQ(c.grid.pitch, 2.54);
  EXPECT_EQ(c.grid.subdivisions, 2u);
  EXPECT_TRUE(c.grid.visible);
  EXPECT_EQ(c.routing.mode, RoutingMode::Auto);
  EXPECT_EQ(c.routing.max_crossings, 2u);
  EXPECT_EQ(c.routing.max_distance, 15u);
  EXPECT_EQ(c.routing.quality_threshold, 0.3);
  EXPECT_EQ(c.routing.power_nets, NetStyle::Label);
  EXPECT_EQ(c.routing.gnd_nets, NetStyle::Label);
  EXPECT_TRUE(c.routing.bus_auto_detect);
  EXPECT_EQ(c.routing.bus_min_width, 3u);
  EXPECT_EQ(c.drc, DrcOptions{});
  EXPECT_TRUE(c.drc.check_unconnected && c.drc.check_power && c.drc.check_type_mismatch &&
              c.drc.check_naming && c.drc.check_params);
  EXPECT_TRUE(c.use_embedded_stdlib);
}

// Every known key is set away from its default. The leading line comment, the style block and the
// unknown future_key must all be accepted without any warning.
TEST(ProjectFile, ReadsEverySetting) {
  const std::string text = R"(// my board
project {
  name: "Board"
  version: "1.2.0"
  stdlib_version: 0.3
  use_embedded_stdlib: false
  libraries {
    local: { path: "./libs" }
    shared: { kind: git path: "~/vorn" }
  }
  defaults {
    footprint: "0603"
    tolerance: 5
  }
  style { theme: dark }
  grid {
    pitch: 1.27mm
    subdivisions: 4
    visible: false
  }
  routing {
    mode: label_only
    max_crossings: 7
    max_distance: 30
    quality_threshold: 0.75
    power_nets: wire
    gnd_nets: bus
    bus_auto_detect: false
    bus_min_width: 4
  }
  drc {
    check_unconnected: false
    check_power: true
    check_type_mismatch: false
    check_naming: false
    check_params: false
  }
  future_key: whatever
}
)";
  auto read = read_ok(text);
  const ProjectConfig& c = read.config;
  EXPECT_TRUE(read.warnings.empty());
  EXPECT_EQ(c.name, "Board");
  EXPECT_EQ(c.version, "1.2.0");
  // stdlib_version is written as the bare number 0.3 but kept as the text "0.3".
  EXPECT_EQ(c.stdlib_version, "0.3");
  EXPECT_FALSE(c.use_embedded_stdlib);
  ASSERT_EQ(c.libraries.size(), 2u);
  EXPECT_EQ(c.libraries[0].name, "local");
  EXPECT_EQ(c.libraries[0].path, "./libs");
  EXPECT_EQ(c.libraries[1].name, "shared");
  EXPECT_EQ(c.libraries[1].path, "~/vorn");  // not expanded here
  EXPECT_EQ(c.defaults.footprint, "0603");
  EXPECT_EQ(c.defaults.tolerance, 5u);
  // The "mm" suffix leaves the number as it stands, giving 1.27.
  EXPECT_EQ(c.grid.pitch, 1.27);
  EXPECT_EQ(c.grid.subdivisions, 4u);
  EXPECT_FALSE(c.grid.visible);
  EXPECT_EQ(c.routing.mode, RoutingMode::LabelOnly);
  EXPECT_EQ(c.routing.max_crossings, 7u);
  EXPECT_EQ(c.routing.max_distance, 30u);
  EXPECT_EQ(c.routing.quality_threshold, 0.75);
  EXPECT_EQ(c.routing.power_nets, NetStyle::Wire);
  EXPECT_EQ(c.routing.gnd_nets, NetStyle::Bus);
  EXPECT_FALSE(c.routing.bus_auto_detect);
  EXPECT_EQ(c.routing.bus_min_width, 4u);
  // Positional DrcOptions: the only true entry matches check_power, the only check the text above
  // turns on.
  EXPECT_EQ(c.drc, (DrcOptions{false, true, false, false, false}));
}

TEST(ProjectFile, SyntaxErrorGivesOnlyE001OverTheWholeText) {
  const std::vector<std::string> texts = {"", "project {\n  name: \"x\"\n", "project {}\nproject {}\n",
                                          "project {\n  grid { pitch }\n}\n",
                                          "project {\n  drc { check_power: yes }\n}"};
  for (const auto& text : texts) {
    auto result = parse_project_file(text);
    auto* errors = std::get_if<std::vector<SourceDiagnostic>>(&result);
    ASSERT_NE(errors, nullptr) << text;
    ASSERT_EQ(errors->size(), 1u) << text;
    // The same text is reparsed with the grammar directly to build the expected message. This
    // checks that the reader passes the grammar's formatted error through unchanged, after its own
    // prefix.
    auto parsed = GrammarParser::parse(Rule::project_file, text);
    ASSERT_TRUE(std::holds_alternative<SyntaxError>(parsed));
    const SourceDiagnostic expected{
        "project file parse error: " + format_syntax_error(std::get<SyntaxError>(parsed)),
        std::string("E001"), Span{0, text.size(), 1, 1}, severity_error, FindingKind::Other};
    EXPECT_EQ(errors->front(), expected) << text;
  }
}

// A pitch is a number with an optional unit. "0.5m" scales to 500, and a unitless number is taken
// as is. Any other form keeps 2.54 and gives one W001 warning.
TEST(ProjectFile, GridPitch) {
  struct Case {
    std::string value;
    double pitch;
    bool warns;
  };
  const std::vector<Case> cases = {
      {"2.54mm", 2.54, false}, {"0.5m", 500.0, false}, {"2", 2.0, false},
      {"1.5", 1.5, false},     {"abc", 2.54, true},    {"\"3\"", 2.54, true},
      // The standard float syntax takes "inf"; a blank before the unit is no number.
      {"inf", std::numeric_limits<double>::infinity(), false},
      {"2.54 mm", 2.54, true}, {"mm", 2.54, true},
  };
  for (const auto& c : cases) {
    const std::string text = "project {\n  grid {\n    pitch: " + c.value + "\n  }\n}\n";
    auto read = read_ok(text);
    EXPECT_EQ(read.config.grid.pitch, c.pitch) << c.value;
    if (c.warns) {
      // Located at the field: line 3, column 5.
      const std::uint64_t start = text.find("pitch");
      // The span covers "pitch: " (7 characters) plus the value, e.g. 10 characters for "abc".
      const std::uint64_t end = start + 7 + c.value.size();
      EXPECT_EQ(read.warnings, (std::vector<SourceDiagnostic>{warning(
                                   "invalid grid pitch value: " + c.value, "W001",
                                   Span{start, end, 3, 5})}))
          << c.value;
    } else {
      EXPECT_TRUE(read.warnings.empty()) << c.value;
    }
  }
}

TEST(ProjectFile, UnknownRoutingModeResetsToAutoWithW002) {
  const std::string text = project("  routing {\n    mode: wire_only\n    mode: diagonal\n  }");
  auto read = read_ok(text);
  EXPECT_EQ(read.config.routing.mode, RoutingMode::Auto);
  const std::uint64_t start = text.find("mode: d");
  EXPECT_EQ(read.warnings,
            (std::vector<SourceDiagnostic>{warning("unknown routing mode: diagonal", "W002",
                                                   Span{start, start + 14, 4, 5})}));

  // A bare boolean is a routing value too, and not a mode.
  read = read_ok(project("routing { mode: label_only mode: true }"));
  EXPECT_EQ(read.config.routing.mode, RoutingMode::Auto);
  ASSERT_EQ(read.warnings.size(), 1u);
  EXPECT_EQ(read.warnings[0].message, "unknown routing mode: true");
}

// Entries keep file order and duplicate names. Within an entry the last path wins, so "one"
// followed by two gives "two". A path may be quoted or bare. An entry with no path is dropped with
// W_LIB_001.
TEST(ProjectFile, LibraryEntries) {
  const std::string text = project(
      "  libraries {\n"
      "    a: { path: \"one\" path: two }\n"
      "    b: { kind: \"x\" }\n"
      "    c: { path: \"lib dir\" }\n"
      "    a: { path: three }\n"
      "  }");
  auto read = read_ok(text);
  ASSERT_EQ(read.config.libraries.size(), 3u);
  EXPECT_EQ(read.config.libraries[0].name, "a");
  EXPECT_EQ(read.config.libraries[0].path, "two");
  EXPECT_EQ(read.config.libraries[1].name, "c");
  EXPECT_EQ(read.config.libraries[1].path, "lib dir");
  EXPECT_EQ(read.config.libraries[2].name, "a");
  EXPECT_EQ(read.config.libraries[2].path, "three");
  const std::uint64_t start = text.find("b: {");
  // The warning spans from the entry's name to just past its closing brace.
  const std::uint64_t end = text.find('}', start) + 1;
  EXPECT_EQ(read.warnings, (std::vector<SourceDiagnostic>{
                               warning("library 'b' has no `path` field; entry ignored", "W_LIB_001",
                                       Span{start, end, 4, 5})}));
}

// Values of the wrong form change settings without any warning, each by its own rule. A quoted
// "false" still counts as false, and a later 1 does not undo it. Tolerance needs an unquoted
// integer that fits in 32 bits: 4294967295 reads, 4294967296 does not. grid.visible turns false
// for yes and "true", while use_embedded_stdlib stays true for maybe.
TEST(ProjectFile, ValuesThatAreNotUnderstood) {
  struct Case {
    std::string body;
    std::function<void(const ProjectConfig&)> check;
  };
  const std::vector<Case> cases = {
      {"use_embedded_stdlib: maybe", [](auto& c) { EXPECT_TRUE(c.use_embedded_stdlib); }},
      {"use_embedded_stdlib: \"false\"", [](auto& c) { EXPECT_FALSE(c.use_embedded_stdlib); }},
      {"use_embedded_stdlib: false\n use_embedded_stdlib: 1",
       [](auto& c) { EXPECT_FALSE(c.use_embedded_stdlib); }},
      {"defaults { tolerance: \"5\" }", [](auto& c) { EXPECT_FALSE(c.defaults.tolerance); }},
      {"defaults { tolerance: 4294967296 }", [](auto& c) { EXPECT_FALSE(c.defaults.tolerance); }},
      {"defaults { tolerance: 4294967295 }",
       [](auto& c) { EXPECT_EQ(c.defaults.tolerance, 4294967295u); }},
      {"defaults { tolerance: 1.5 }", [](auto& c) { EXPECT_FALSE(c.defaults.tolerance); }},
      {"grid { subdivisions: many }", [](auto& c) { EXPECT_EQ(c.grid.subdivisions, 2u); }},
      {"grid { visible: false }", [](auto& c) { EXPECT_FALSE(c.grid.visible); }},
      {"grid { visible: yes }", [](auto& c) { EXPECT_FALSE(c.grid.visible); }},
      {"grid { visible: \"true\" }", [](auto& c) { EXPECT_FALSE(c.grid.visible); }},
      {"routing { max_distance: far quality_threshold: good }",
       [](auto& c) {
         EXPECT_EQ(c.routing.max_distance, 15u);
         EXPECT_EQ(c.routing.quality_threshold, 0.3);
       }},
      {"routing { power_nets: Wire gnd_nets: label bus_auto_detect: yes }",
       [](auto& c) {
         // Style names are case-sensitive: "Wire" is not the wire style but NetStyle::Other. "yes"
         // sets bus_auto_detect to false.
         EXPECT_EQ(c.routing.power_nets, NetStyle::Other);
         EXPECT_EQ(c.routing.gnd_nets, NetStyle::Label);
         EXPECT_FALSE(c.routing.bus_auto_detect);
       }},
      {"drc { check_naming: false }",
       [](auto& c) { EXPECT_EQ(c.drc, (DrcOptions{true, true, true, false, true})); }},
      {"style { mode: bogus pitch: nope }\n Name: x\n grid: 3",
       [](auto& c) {
         // Keys inside style are not grid or routing keys, and "Name" differs from "name" by case.
         // A scalar `grid: 3` leaves the grid block's settings alone.
         EXPECT_EQ(c.name, "");
         EXPECT_EQ(c.grid.pitch, 2.54);
         EXPECT_EQ(c.routing.mode, RoutingMode::Auto);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    // Each body goes through project(), so it must parse, and it must give no warnings.
    auto read = read_ok(project(c.body));
    EXPECT_TRUE(read.warnings.empty());
    c.check(read.config);
  }
}

// Columns count characters, not bytes: "é" takes two bytes but one column. Meanwhile `start` stays
// a byte offset, matching text.find.
TEST(ProjectFile, PairSpanCountsCharacters) {
  const std::string text = "project {\n  name: \"héllo\"  grid { pitch: x }\n}";
  auto parsed = GrammarParser::parse(Rule::project_file, text);
  ASSERT_TRUE(std::holds_alternative<ParseTree>(parsed));
  auto read = read_ok(text);
  ASSERT_EQ(read.warnings.size(), 1u);
  // "pitch" stands after 2 + 13 + 2 + 7 characters of line 2 ("é" is one of them).
  EXPECT_EQ(read.warnings[0].span.line, 2u);
  EXPECT_EQ(read.warnings[0].span.column, 25u);
  EXPECT_EQ(read.warnings[0].span.start, text.find("pitch"));
}

// read_regular_file returns the whole content, embedded NUL bytes included. It gives an empty
// string for an empty file and follows a symlink to a regular file. It returns nullopt for a FIFO,
// a directory, device files and a missing path.
TEST(ReadRegularFile, ReadsOnlyRegularFiles) {
  test::TempDir dir;
  const fs::path file = dir.path() / "a.vproj";
  {
    std::ofstream out(file, std::ios::binary);
    // The explicit length of 16 writes the NUL byte and "tail"; a plain C string would stop at the
    // NUL.
    out << std::string("project {}\n\0tail", 16);
  }
  EXPECT_EQ(read_regular_file(file), std::string("project {}\n\0tail", 16));
  const fs::path empty = dir.path() / "empty.vproj";
  std::ofstream(empty).close();
  EXPECT_EQ(read_regular_file(empty), std::string());

  const fs::path fifo = dir.path() / "fifo.vproj";
  // The FIFO has no writer, so a blocking open or read of it would hang this test instead of
  // returning nullopt.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  fs::create_symlink(file, dir.path() / "link.vproj");
  EXPECT_EQ(read_regular_file(dir.path() / "link.vproj"), std::string("project {}\n\0tail", 16));
  for (const fs::path& path : {fifo, dir.path(), fs::path("/dev/zero"), fs::path("/dev/null"),
                               dir.path() / "missing.vproj"}) {
    EXPECT_EQ(read_regular_file(path), std::nullopt) << path;
  }
}

// Read texts are kept (imported files, for every definition they hold), so a small file must not
// bring a read step's worth of spare room along; a file longer than one step still reads whole.
TEST(ReadRegularFile, KeepsNoSpareRoom) {
  test::TempDir dir;
  // The last byte differs from the rest, so a truncated or shifted read shows up in the
  // comparison.
  for (std::size_t size : {std::size_t{100}, std::size_t{200000}}) {
    const fs::path file = dir.path() / "f.vlib";
    std::string text(size, 'x');
    text.back() = 'y';
    std::ofstream(file, std::ios::binary) << text;
    const std::optional<std::string> read = read_regular_file(file);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, text);
    // Allows 64 bytes of slack over the content, far less than a read step's worth for the
    // 100-byte file.
    EXPECT_LE(read->capacity(), size + 64) << size;
  }
}

// A size past the limit is refused before anything is allocated or read; the limit itself reads.
TEST(ReadRegularFile, RefusesFilesPastTheSizeLimit) {
  test::TempDir dir;
  struct Case {
    const char* name;
    std::uint64_t size;
    bool reads;
  };
  // resize_file on an empty file makes a sparse file, so sizes up to 1 TiB can be tested without
  // writing data.
  const Case cases[] = {
      {"at the limit", kMaxReadFileSize, true},
      {"one byte past the limit", kMaxReadFileSize + 1, false},
      {"sparse terabyte", std::uint64_t{1} << 40, false},
  };
  for (const Case& c : cases) {
    const fs::path file = dir.path() / "sparse.vorn";
    std::ofstream(file).close();
    std::error_code ec;
    fs::resize_file(file, c.size, ec);
    // GTEST_SKIP returns from the test, so the remaining cases are not run when the filesystem
    // cannot make the file.
    if (ec) GTEST_SKIP() << "cannot make a sparse file of " << c.size << " bytes: " << ec.message();
    const std::optional<std::string> read = read_regular_file(file);
    ASSERT_EQ(read.has_value(), c.reads) << c.name;
    if (read) {
      // A file at the limit must read at full length; a sparse region reads as zero bytes.
      EXPECT_EQ(read->size(), c.size) << c.name;
    }
    // Removed so that the next case starts again from a fresh empty file at the same path.
    fs::remove(file);
  }
}

}  // namespace
}  // namespace vorn
