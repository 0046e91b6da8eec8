// The "# vorn-version:" header of a text and the gate on the language features the text uses.
#pragma once

#include <optional>
#include <string_view>

#include "model/version.hpp"
#include "syntax/ast.hpp"
#include "syntax/diagnostic.hpp"

namespace vorn {

struct VersionHeader {
  std::optional<SourceDiagnostic> finding;  // "E_VERSION_001" or "E_VERSION_002"
  std::optional<Version> declared;          // set when the header holds a valid version
  Span span;                                // of the header line; all zero without one
};

// Reads the lines before the first code line and checks the first header line among them against
// the toolchain version.
VersionHeader check_version_header(std::string_view text);

// The features a syntax tree uses that a text can show.
FeatureSet detect_features(const AstFile& file);

// "E_VERSION_003" (a warning at `header_span`) when `declared` is older than the newest feature of
// the set; it lists the features introduced in that newest version, by name.
std::optional<SourceDiagnostic> check_features(Version declared, Span header_span, const FeatureSet& features);

}  // namespace vorn
