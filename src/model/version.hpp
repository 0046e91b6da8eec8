// Language versions and the table of language features with the version that introduced each.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

// Ordered by major, then minor, then patch.
struct Version {
  std::uint32_t major = 0;
  std::uint32_t minor = 0;
  std::uint32_t patch = 0;

  auto operator<=>(const Version&) const = default;
};

// The language version this toolchain implements; also the server's own version.
inline constexpr std::string_view toolchain_version = "0.6.0";

enum class Feature : std::uint8_t {
  ModuleSyntax = 0,
  PartDefinition = 1,
  UseStatement = 2,
  HierarchicalInstantiation = 3,
  LibraryMetadata = 4,
  BlockDiagramPrimitives = 5,
  BundlePort = 6,
  MultiUnitIc = 7,
  InlineStyle = 8,
  VornVersionHeader = 9,
  ConnectorPinOverrides = 10,
  ShowPinLabels = 11,
  NetTaps = 12,
  PlotBlock = 13,
  NetTapPerTapSymbol = 14,
  NetLabelOnly = 15,
  NetTapLabelOffset = 16,
  BareNetRefNearestTap = 17,
  LegacyFlagAutoMigrate = 18,
  FigureBlock = 19,
  ParametricFigure = 20,
  PatternMirrorFigure = 21,
  CalcBlock = 22,
};

inline constexpr std::size_t feature_count = 23;

using FeatureSet = std::set<Feature>;

// "MAJOR.MINOR.PATCH" after trimming Unicode white space; each number may carry one leading "+" and
// leading zeros. Nothing for anything else.
std::optional<Version> parse_version(std::string_view text);
std::string format_version(Version version);

std::string_view feature_name(Feature feature);
Version feature_introduced_in(Feature feature);

// The greatest introduced-in version of the set; 0.1.0 for an empty set.
Version required_version(const FeatureSet& features);

// Every feature of the set introduced in exactly `version`, in the set's order.
std::vector<Feature> feature_of_version(const FeatureSet& features, Version version);

// Less-than on feature names, byte by byte; for stable sorts of feature lists.
bool compare_feature_names(Feature a, Feature b);

}  // namespace vorn
