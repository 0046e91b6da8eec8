/*
 * Parses and formats MAJOR.MINOR.PATCH versions and maps each language feature to its name and to
 * the version that introduced it. Lookups index `feature_table` by the enum's underlying value, so
 * row k must describe the feature numbered k. `required_version` takes the greatest introducing
 * version of a set. `feature_of_version` picks the set's features that arrived in exactly one
 * version.
 */
#include "model/version.hpp"

#include <algorithm>
#include <array>

#include "text/trim.hpp"

namespace vorn {

namespace {

struct FeatureInfo {
  std::string_view name;
  // The major number is not stored; `feature_introduced_in` always fills in 0.
  std::uint32_t minor;  // every feature was introduced in a 0.x.y version
  std::uint32_t patch;
};

constexpr std::array<FeatureInfo, feature_count> feature_table{{
    {"module-syntax", 1, 0},
    {"part-definition", 1, 0},
    {"use-statement", 1, 0},
    {"hierarchical-instantiation", 1, 0},
    {"library-metadata", 1, 0},
    {"block-diagram-primitives", 2, 0},
    {"bundle-port", 2, 0},
    {"multi-unit-ic", 2, 0},
    {"inline-style", 2, 0},
    {"vorn-version-header", 2, 1},
    {"connector-pin-overrides", 3, 1},
    {"show-pin-labels", 3, 1},
    {"net-taps", 3, 1},
    {"plot-block", 4, 0},
    {"net-tap-per-tap-symbol", 4, 2},
    {"net-label-only", 4, 2},
    {"net-tap-label-offset", 4, 2},
    {"bare-net-ref-nearest-tap", 4, 2},
    {"legacy-flag-auto-migrate", 4, 2},
    {"figure-block", 4, 2},
    {"parametric-figure", 4, 2},
    {"pattern-mirror-figure", 4, 2},
    {"calc-block", 5, 0},
}};

// `feature` must be below `feature_count`; the table is indexed without a check.
const FeatureInfo& info(Feature feature) { return feature_table[static_cast<std::size_t>(feature)]; }

// One version number: an optional single "+", then one or more ASCII digits, at most 2^32 - 1.
std::optional<std::uint32_t> parse_number(std::string_view piece) {
  // The "+" is removed before the emptiness test, so "+" alone is rejected like "".
  if (!piece.empty() && piece.front() == '+') piece.remove_prefix(1);
  if (piece.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : piece) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    // The check after each digit keeps `value` at most 2^32 − 1 before the next multiply, so the
    // 64-bit sum cannot overflow; "4294967296" is rejected.
    if (value > 0xFFFF'FFFFu) return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

}  // namespace

std::optional<Version> parse_version(std::string_view text) {
  // Only the ends are trimmed; white space inside, as in "1. 2.3", fails in `parse_number`.
  std::string_view rest = trim_unicode(text);
  std::array<std::uint32_t, 3> numbers{};
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    const std::size_t dot = rest.find('.');
    const bool last = i + 1 == numbers.size();
    // The last piece must contain no further point, the others must end at one.
    if (last != (dot == std::string_view::npos)) return std::nullopt;
    const auto number = parse_number(rest.substr(0, dot));
    if (!number) return std::nullopt;
    numbers[i] = *number;
    if (!last) rest.remove_prefix(dot + 1);
  }
  return Version{numbers[0], numbers[1], numbers[2]};
}

std::string format_version(Version version) {
  return std::to_string(version.major) + "." + std::to_string(version.minor) + "." +
         std::to_string(version.patch);
}

std::string_view feature_name(Feature feature) { return info(feature).name; }

Version feature_introduced_in(Feature feature) { return Version{0, info(feature).minor, info(feature).patch}; }

Version required_version(const FeatureSet& features) {
  // 0.1.0 is the earliest version any feature in the table has.
  if (features.empty()) return Version{0, 1, 0};
  Version greatest = feature_introduced_in(*features.begin());
  // `std::max` uses the defaulted `<=>`, comparing major, then minor, then patch.
  for (const Feature feature : features) greatest = std::max(greatest, feature_introduced_in(feature));
  return greatest;
}

std::vector<Feature> feature_of_version(const FeatureSet& features, Version version) {
  std::vector<Feature> matching;
  for (const Feature feature : features) {
    // `std::set<Feature>` iterates in enum-value order, so the result follows that order.
    if (feature_introduced_in(feature) == version) matching.push_back(feature);
  }
  return matching;
}

// `string_view`'s `<` compares names byte by byte.
bool compare_feature_names(Feature a, Feature b) { return feature_name(a) < feature_name(b); }

}  // namespace vorn
