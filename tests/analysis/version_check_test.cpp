// The version header scan, the features a syntax tree shows and the feature gate.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/version_check.hpp"
#include "syntax/parse_source.hpp"

namespace vorn {
namespace {

// One case for check_version_header: the text scanned and what the scan should report. A case may
// carry both a finding and a declared version, as the future-version cases do, because the
// declared triple is compared whatever the finding.
struct HeaderCase {
  const char* name;
  std::string_view text;
  std::optional<std::string> finding;  // "code|message"
  std::optional<Version> declared;
  Span span;  // of the finding when there is one, else of the header line
};

// Names each instantiation after its case, so the names below must stay unique and be made only of
// letters, digits and underscores, as GoogleTest requires of parameter names.
std::string PrintHeaderCase(const ::testing::TestParamInfo<HeaderCase>& info) { return info.param.name; }
// Lets GoogleTest print a failing case by its name rather than dumping the struct's bytes.
void PrintTo(const HeaderCase& c, std::ostream* os) { *os << c.name; }

class VersionHeaderTest : public ::testing::TestWithParam<HeaderCase> {};

// Presence is compared first and the test stops on a mismatch, so the dereferences below run only
// when both sides have a finding. With a finding, the header's own span goes unchecked; without
// one, only that span is checked.
TEST_P(VersionHeaderTest, FindingDeclaredVersionAndSpan) {
  const HeaderCase& c = GetParam();
  const VersionHeader header = check_version_header(c.text);
  ASSERT_EQ(header.finding.has_value(), c.finding.has_value());
  if (header.finding) {
    // A finding without a code renders as "|" plus the message, which none of the expected strings
    // match.
    EXPECT_EQ(header.finding->code.value_or("") + "|" + header.finding->message, *c.finding);
    EXPECT_EQ(header.finding->span, c.span);
    // Header findings are errors in every case here, unlike the feature gate below, whose finding
    // is a warning.
    EXPECT_EQ(header.finding->severity, severity_error);
    EXPECT_EQ(header.finding->kind, FindingKind::Other);
  } else {
    EXPECT_EQ(header.span, c.span);
  }
  // Checked in both branches: a header newer than the toolchain yields a finding and still reports
  // what it declared, while a malformed triple declares nothing.
  EXPECT_EQ(header.declared, c.declared);
}

// Shared by every case with no header line. Its span is zero-width at the start of the first code
// line, column 1, or {0, 0, 1, 1} when there is no code line.
constexpr const char* missing =
    "E_VERSION_001|missing `# vorn-version: 0.6.0` header. Run `vorn migrate <file>` to add it. Promoted to an "
    "error in v0.3.0.";

// Spans read as start byte, end byte, line, column, as the traces bear out. In
// HeaderAfterSkippedLines the header line starts at byte 13, after 4 + 1 + 8 bytes of skipped
// lines; its 3 blanks put the '#' at column 4, and its 22 bytes end the span at 35. In
// ColumnCountsBytesOfBlanks the ideographic space is 3 UTF-8 bytes, so the column is 4. In
// LineBreaksAreNotInTheSpan the trailing blank is kept and both carriage returns are dropped,
// giving end 22.
INSTANTIATE_TEST_SUITE_P(
    Cases, VersionHeaderTest,
    ::testing::Values(
        HeaderCase{"EmptyText", "", missing, std::nullopt, Span{0, 0, 1, 1}},
        HeaderCase{"OnlyBlankAndCommentLines", "\n  \r\n# title\n", missing, std::nullopt, Span{0, 0, 1, 1}},
        HeaderCase{"LanguageCommentIsACodeLine", "// about\n# vorn-version: 0.6.0\n", missing, std::nullopt,
                   Span{0, 0, 1, 1}},
        HeaderCase{"CodeLineAfterComments", "#!shebang\n\n   part R {\n", missing, std::nullopt,
                   Span{11, 11, 3, 1}},
        HeaderCase{"CapitalKeywordIsAComment", "# VORN-VERSION: 0.6.0\nmodule M {\n", missing, std::nullopt,
                   Span{22, 22, 2, 1}},
        HeaderCase{"HeaderAfterSkippedLines", "#!x\n\n# Title\n   #vorn-version:0.5.0\n", std::nullopt,
                   Version{0, 5, 0}, Span{13, 35, 4, 4}},
        HeaderCase{"ColumnCountsBytesOfBlanks", "\u3000# vorn-version: 0.6.0", std::nullopt, Version{0, 6, 0},
                   Span{0, 24, 1, 4}},
        HeaderCase{"LineBreaksAreNotInTheSpan", "# vorn-version: 0.6.0 \r\r\nx", std::nullopt, Version{0, 6, 0},
                   Span{0, 22, 1, 1}},
        HeaderCase{"OnlyTheFirstHeaderCounts", "# vorn-version: 0.4.0\n# vorn-version: 9.0.0\n", std::nullopt,
                   Version{0, 4, 0}, Span{0, 21, 1, 1}},
        HeaderCase{"TwoNumbers", "# vorn-version: 0.6\n",
                   "E_VERSION_002|`# vorn-version: 0.6` is not a valid `MAJOR.MINOR.PATCH` triple. Use "
                   "`# vorn-version: 0.6.0` for files written against the current toolchain.",
                   std::nullopt, Span{0, 19, 1, 1}},
        HeaderCase{"NothingDeclared", "# vorn-version:   \n",
                   "E_VERSION_002|`# vorn-version: ` is not a valid `MAJOR.MINOR.PATCH` triple. Use "
                   "`# vorn-version: 0.6.0` for files written against the current toolchain.",
                   std::nullopt, Span{0, 18, 1, 1}},
        HeaderCase{"FutureVersionWrittenWithSigns", "# vorn-version: +1.02.3\n",
                   "E_VERSION_002|file declares `# vorn-version: 1.2.3` but this toolchain is 0.6.0. Upgrade "
                   "`vorn` to a version that supports the file's features.",
                   Version{1, 2, 3}, Span{0, 23, 1, 1}},
        HeaderCase{"NextMinorVersion", "\n# vorn-version: 0.7.0\n",
                   "E_VERSION_002|file declares `# vorn-version: 0.7.0` but this toolchain is 0.6.0. Upgrade "
                   "`vorn` to a version that supports the file's features.",
                   Version{0, 7, 0}, Span{1, 22, 2, 1}},
        HeaderCase{"ToolchainVersion", "# vorn-version: 0.6.0", std::nullopt, Version{0, 6, 0},
                   Span{0, 21, 1, 1}}),
    PrintHeaderCase);

// Renders a set in its own iteration order. The expected lists are written in enumeration order,
// so the comparisons rely on the set iterating that way.
std::vector<std::string> feature_names(const FeatureSet& features) {
  std::vector<std::string> names;
  for (const Feature feature : features) names.emplace_back(feature_name(feature));
  return names;
}

// Each text must parse cleanly so that the features come from a complete tree. The cases show that
// a module instantiating a module of the file brings hierarchical-instantiation, and that an empty
// style block adds no inline-style.
TEST(DetectFeatures, WhatATextShows) {
  const struct {
    const char* what;
    std::string_view text;
    std::vector<std::string> features;  // in enumeration order
  } cases[] = {
      {"nothing", "", {}},
      {"parts, bundles and units",
       "part A {\n  pins { a: passive }\n  units {\n    U {\n      pins: [a]\n      symbol: ic\n    }\n  }\n  symbol: ic\n}\n"
       "bundle B {\n  signals { s: input }\n}\n",
       {"part-definition", "bundle-port", "multi-unit-ic"}},
      {"a module instantiating a module of the file, with inline style",
       "module Sub {\n}\nmodule Top {\n  instances {\n    S1: Sub style { color: red; }\n    S2: Sub2\n  }\n}\n",
       {"module-syntax", "hierarchical-instantiation", "inline-style"}},
      {"an empty inline style block adds nothing",
       "module Top {\n  instances {\n    R1: R style { }\n  }\n}\n", {"module-syntax"}},
      {"an equality link", "module Top {\n  connections {\n    u1.bus == u2.bus\n  }\n}\n",
       {"module-syntax", "bundle-port"}},
      {"a plain chain", "module Top {\n  connections {\n    u1.a -> u2.a\n  }\n}\n", {"module-syntax"}},
      {"a plain figure", "module Top {\n  figures {\n    edge: line from: (0, 0) to: (1, 1)\n  }\n}\n",
       {"module-syntax", "figure-block"}},
      {"parametric, pattern and mirror figures",
       "module Top {\n  figures {\n    edge: line from: (0, 0) to: (1, 1)\n"
       "    wave: parametric x: \"t\" y: \"t\" t: (0, 1, 0.1)\n"
       "    spokes: pattern source: edge rotate_around: (0, 0) count: 2 step_deg: 45\n"
       "    flipped: mirror source: edge axis: x\n  }\n}\n",
       {"module-syntax", "figure-block", "parametric-figure", "pattern-mirror-figure"}},
  };
  for (const auto& c : cases) {
    const ParseResult parsed = parse_source(c.text);
    // GoogleTest evaluates the streamed message only when the expectation fails, so front() is
    // reached only for a non-empty list.
    EXPECT_TRUE(parsed.diagnostics.empty()) << c.what << ": " << parsed.diagnostics.front().message;
    EXPECT_EQ(feature_names(detect_features(parsed.ast)), c.features) << c.what;
  }
}

// Builds the tree by hand to reach what the texts above do not: a library header, a use statement,
// a nonzero stereotype and the block lists, each holding one default element.
TEST(DetectFeatures, LibraryUseDiagramAndAnnotationBlocks) {
  AstFile file;
  file.library = LibraryHeader{};
  file.uses.emplace_back();
  ModuleDef block_diagram;
  // Stereotype 1 here and 2 below both bring block-diagram-primitives.
  block_diagram.stereotype = 1;
  ModuleDef annotated;
  annotated.plots.emplace_back();
  annotated.figures.emplace_back();
  annotated.calc_formulas.emplace_back();
  // Bundle connections alone bring bundle-port, as the equality link does in the parsed cases.
  annotated.bundle_connections.emplace_back();
  annotated.flow_edges.emplace_back();
  annotated.style_rules.emplace_back();
  file.modules = {block_diagram, annotated};
  EXPECT_EQ(feature_names(detect_features(file)),
            (std::vector<std::string>{"module-syntax", "use-statement", "library-metadata",
                                      "block-diagram-primitives", "bundle-port", "inline-style", "plot-block",
                                      "figure-block", "calc-block"}));

  ModuleDef flow;
  flow.stereotype = 2;
  // Calc variables without any formula still bring calc-block.
  flow.calc_vars.emplace_back();
  // Resetting the file drops the library header and the use from the first check.
  file = AstFile{};
  file.modules = {flow};
  EXPECT_EQ(feature_names(detect_features(file)),
            (std::vector<std::string>{"module-syntax", "block-diagram-primitives", "calc-block"}));
}

TEST(CheckFeatures, ListsOnlyTheNewestFeaturesByName) {
  const Span header{3, 20, 2, 1};
  // Header 0.2.0 against figure-block, introduced in 0.4.2. Only figure-block is named, so
  // module-syntax needs no more than 0.2.0, and the suggested target is 0.4.2 itself.
  const std::optional<SourceDiagnostic> figure =
      check_features(Version{0, 2, 0}, header, FeatureSet{Feature::ModuleSyntax, Feature::FigureBlock});
  ASSERT_TRUE(figure);
  EXPECT_EQ(figure->message,
            "file declares `# vorn-version: 0.2.0` but uses features that require 0.4.2 or later: figure-block "
            "(introduced in 0.4.2). Run `vorn migrate <file> --target-version 0.4.2` to bump the header, or "
            "remove the unsupported features.");
  EXPECT_EQ(figure->code, "E_VERSION_003");
  // The finding sits on whatever header span the caller passes in.
  EXPECT_EQ(figure->span, header);
  EXPECT_EQ(figure->severity, severity_warning);
  EXPECT_EQ(figure->kind, FindingKind::Other);

  // The plot block is newer than the header too, but only the features of the newest version count.
  const std::optional<SourceDiagnostic> calc =
      check_features(Version{0, 2, 0}, header, FeatureSet{Feature::PlotBlock, Feature::CalcBlock});
  ASSERT_TRUE(calc);
  EXPECT_EQ(calc->message,
            "file declares `# vorn-version: 0.2.0` but uses features that require 0.5.0 or later: calc-block "
            "(introduced in 0.5.0). Run `vorn migrate <file> --target-version 0.5.0` to bump the header, or "
            "remove the unsupported features.");

  // Sorted by name, not by enumeration order.
  const std::optional<SourceDiagnostic> several = check_features(
      Version{0, 1, 9}, header,
      FeatureSet{Feature::InlineStyle, Feature::BundlePort, Feature::BlockDiagramPrimitives, Feature::ModuleSyntax});
  // At 0.1.9 module-syntax goes unnamed, while the other three, all from 0.2.0, are listed
  // alphabetically.
  ASSERT_TRUE(several);
  EXPECT_EQ(several->message,
            "file declares `# vorn-version: 0.1.9` but uses features that require 0.2.0 or later: "
            "block-diagram-primitives (introduced in 0.2.0), bundle-port (introduced in 0.2.0), inline-style "
            "(introduced in 0.2.0). Run `vorn migrate <file> --target-version 0.2.0` to bump the header, or "
            "remove the unsupported features.");
}

TEST(CheckFeatures, NothingWhenTheHeaderIsRecentEnough) {
  // A header equal to the newest feature's version passes: figure-block came in 0.4.2, and
  // plot-block needs no more here.
  EXPECT_FALSE(check_features(Version{0, 4, 2}, Span{}, FeatureSet{Feature::FigureBlock, Feature::PlotBlock}));
  EXPECT_FALSE(check_features(Version{1, 0, 0}, Span{}, FeatureSet{Feature::CalcBlock}));
  // An empty set asks for nothing, even of a header older than every feature.
  EXPECT_FALSE(check_features(Version{0, 0, 1}, Span{}, FeatureSet{}));
  // Module syntax alone is newer than 0.0.1, so the same header fails once the set holds any
  // feature.
  EXPECT_TRUE(check_features(Version{0, 0, 1}, Span{}, FeatureSet{Feature::ModuleSyntax}));
}

}  // namespace
}  // namespace vorn
