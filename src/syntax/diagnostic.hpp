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

struct SourceDiagnostic {
  std::string message;
  std::optional<std::string> code;
  Span span;
  std::uint8_t severity = severity_error;
  std::uint8_t kind = 0;  // origin: 2 design rules; 1 project, imports, libraries; 0 the rest

  bool operator==(const SourceDiagnostic&) const = default;
};

}  // namespace vorn
