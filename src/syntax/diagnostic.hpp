// Locations and findings, shared by every stage from the syntax tree up.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vorn {

// Where a syntax element lies: byte offsets into the whole parsed text, and the 1-based line and
// character column of `start`. The all-zero span stands for a missing location.
struct Span {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  std::uint32_t line = 0;
  std::uint32_t column = 0;

  bool operator==(const Span&) const = default;
};

inline constexpr std::uint8_t severity_error = 0;
inline constexpr std::uint8_t severity_warning = 1;
inline constexpr std::uint8_t severity_hint = 3;

// Where a finding comes from. The protocol conversion does not use it.
enum class FindingKind : std::uint8_t {
  Other = 0,       // syntax, design model, stylesheet, versions, ...
  Workspace = 1,   // "E_PROJ_001", imports ("E_RES_"), library versions ("E_LIB_"), "W_MODULE_001"
  DesignRule = 2,  // the design rule check
};

struct SourceDiagnostic {
  std::string message;
  std::optional<std::string> code;
  Span span;
  std::uint8_t severity = severity_error;
  FindingKind kind = FindingKind::Other;

  bool operator==(const SourceDiagnostic&) const = default;
};

}  // namespace vorn
