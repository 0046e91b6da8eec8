/*
 * Tests for version triples and the feature table. parse_version accepts exactly three decimal
 * fields joined by dots, each optionally with one leading plus and any number of leading zeros and
 * at most 4294967295, and it ignores whitespace around the whole text. The feature tests check
 * that each Feature has a consecutive number, a name and the version that introduced it. They also
 * check required_version, which takes the highest of these versions with 0.1.0 as the floor,
 * feature_of_version, which filters a set by exact version, and compare_feature_names, which
 * orders features by name.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "model/version.hpp"

namespace vorn {
namespace {

TEST(Version, ParseVersionAcceptsTriplesOnly) {
  struct Case {
    const char* text;
    std::optional<Version> expected;
  };
  // Whitespace inside the text, a sign other than one plus, an empty field, a non-digit or a value
  // past 32 bits each make the whole text invalid.
  const Case cases[] = {
      {"0.4.2", Version{0, 4, 2}},
      {" 0.4.2 ", Version{0, 4, 2}},
      {"0.4.2\n", Version{0, 4, 2}},
      {"\xE2\x80\x83\t0.4.2\xE3\x80\x80\xC2\x85", Version{0, 4, 2}},  // em space, ideographic space, NEL
      {"+1.+2.+3", Version{1, 2, 3}},
      {"01.02.03", Version{1, 2, 3}},
      {"4294967295.0.0", Version{4294967295u, 0, 0}},
      {"0.0.00000000000004294967295", Version{0, 0, 4294967295u}},
      {"1.2", std::nullopt},
      {"1.2.3.4", std::nullopt},
      {"1..3", std::nullopt},
      {"1.2.", std::nullopt},
      {".1.2", std::nullopt},
      {"1.2.-3", std::nullopt},
      {"1. 2.3", std::nullopt},
      {"1.2.3a", std::nullopt},
      {"1.2.++3", std::nullopt},
      {"1.2.+", std::nullopt},
      {"4294967296.0.0", std::nullopt},
      {"99999999999999999999.0.0", std::nullopt},
      {"1.2.\xD9\xA3", std::nullopt},  // a non-ASCII digit
      {"", std::nullopt},
      {"  ", std::nullopt},
  };
  // The text is streamed so a failure shows which case failed.
  for (const auto& c : cases) EXPECT_EQ(parse_version(c.text), c.expected) << c.text;
}

TEST(Version, FormatAndOrder) {
  // Formatting drops the plus signs that parsing allowed.
  EXPECT_EQ(format_version(*parse_version("+1.+2.+3")), "1.2.3");
  EXPECT_EQ(format_version(Version{4294967295u, 0, 10}), "4294967295.0.10");
  // The toolchain's own version string must be a valid triple.
  EXPECT_EQ(parse_version(toolchain_version), (Version{0, 6, 0}));
  // Versions are ordered field by field, so the major field decides before the minor and patch
  // fields.
  EXPECT_LT((Version{0, 9, 9}), (Version{1, 0, 0}));
  EXPECT_LT((Version{1, 2, 9}), (Version{1, 3, 0}));
  EXPECT_LT((Version{1, 2, 3}), (Version{1, 2, 4}));
}

TEST(Features, TableNamesAndVersions) {
  struct Row {
    Feature feature;
    const char* name;
    const char* introduced;
  };
  const Row rows[] = {
      {Feature::ModuleSyntax, "module-syntax", "0.1.0"},
      {Feature::PartDefinition, "part-definition", "0.1.0"},
      {Feature::UseStatement, "use-statement", "0.1.0"},
      {Feature::HierarchicalInstantiation, "hierarchical-instantiation", "0.1.0"},
      {Feature::LibraryMetadata, "library-metadata", "0.1.0"},
      {Feature::BlockDiagramPrimitives, "block-diagram-primitives", "0.2.0"},
      {Feature::BundlePort, "bundle-port", "0.2.0"},
      {Feature::MultiUnitIc, "multi-unit-ic", "0.2.0"},
      {Feature::InlineStyle, "inline-style", "0.2.0"},
      {Feature::VornVersionHeader, "vorn-version-header", "0.2.1"},
      {Feature::ConnectorPinOverrides, "connector-pin-overrides", "0.3.1"},
      {Feature::ShowPinLabels, "show-pin-labels", "0.3.1"},
      {Feature::NetTaps, "net-taps", "0.3.1"},
      {Feature::PlotBlock, "plot-block", "0.4.0"},
      {Feature::NetTapPerTapSymbol, "net-tap-per-tap-symbol", "0.4.2"},
      {Feature::NetLabelOnly, "net-label-only", "0.4.2"},
      {Feature::NetTapLabelOffset, "net-tap-label-offset", "0.4.2"},
      {Feature::BareNetRefNearestTap, "bare-net-ref-nearest-tap", "0.4.2"},
      {Feature::LegacyFlagAutoMigrate, "legacy-flag-auto-migrate", "0.4.2"},
      {Feature::FigureBlock, "figure-block", "0.4.2"},
      {Feature::ParametricFigure, "parametric-figure", "0.4.2"},
      {Feature::PatternMirrorFigure, "pattern-mirror-figure", "0.4.2"},
      {Feature::CalcBlock, "calc-block", "0.5.0"},
  };
  // The number of rows must equal feature_count, so each new Feature needs a row here. The loop
  // also checks that enum values run from 0 in table order.
  ASSERT_EQ(std::size(rows), feature_count);
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    EXPECT_EQ(static_cast<std::size_t>(rows[i].feature), i);
    EXPECT_EQ(feature_name(rows[i].feature), rows[i].name);
    EXPECT_EQ(format_version(feature_introduced_in(rows[i].feature)), rows[i].introduced) << rows[i].name;
  }
}

TEST(Features, RequiredVersion) {
  // NetTaps came in 0.3.1 and PlotBlock in 0.4.0, so the result is the higher one, 0.4.0. An empty
  // set still gives 0.1.0.
  EXPECT_EQ(required_version({Feature::NetTaps, Feature::PlotBlock}), (Version{0, 4, 0}));
  EXPECT_EQ(required_version({Feature::ModuleSyntax}), (Version{0, 1, 0}));
  EXPECT_EQ(required_version({}), (Version{0, 1, 0}));
  EXPECT_EQ(required_version({Feature::CalcBlock, Feature::ModuleSyntax, Feature::VornVersionHeader}),
            (Version{0, 5, 0}));
}

TEST(Features, FeatureOfVersion) {
  const FeatureSet used{Feature::NetTapPerTapSymbol, Feature::FigureBlock, Feature::PlotBlock};
  // The result lists only the used features introduced in exactly that version, so PlotBlock
  // (0.4.0) is left out. It is sorted first because the order is not fixed.
  std::vector<Feature> at_042 = feature_of_version(used, Version{0, 4, 2});
  std::sort(at_042.begin(), at_042.end());
  EXPECT_EQ(at_042, (std::vector<Feature>{Feature::NetTapPerTapSymbol, Feature::FigureBlock}));
  EXPECT_TRUE(feature_of_version(used, Version{0, 3, 0}).empty());
  EXPECT_TRUE(feature_of_version({}, Version{0, 1, 0}).empty());
}

TEST(Features, SortByName) {
  std::vector<Feature> list{Feature::NetTaps, Feature::CalcBlock, Feature::NetLabelOnly, Feature::NetTapLabelOffset,
                            Feature::NetTaps};
  // stable_sort keeps both NetTaps entries. The comparison must be a strict weak order, which the
  // last check confirms for equal arguments.
  std::stable_sort(list.begin(), list.end(), compare_feature_names);
  // "net-tap-label-offset" sorts before "net-taps" because '-' < 's'.
  EXPECT_EQ(list, (std::vector<Feature>{Feature::CalcBlock, Feature::NetLabelOnly, Feature::NetTapLabelOffset,
                                        Feature::NetTaps, Feature::NetTaps}));
  EXPECT_FALSE(compare_feature_names(Feature::NetTaps, Feature::NetTaps));
}

}  // namespace
}  // namespace vorn
