// The few protocol records this server produces, with their JSON field names.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace vorn {

// 0-based line and character; characters are Unicode scalar values.
struct Position {
  std::uint32_t line = 0;
  std::uint32_t character = 0;

  bool operator==(const Position&) const = default;
};

struct Range {
  Position start;
  Position end;

  bool operator==(const Range&) const = default;
};

enum class DiagnosticSeverity : std::uint8_t { Error = 1, Warning = 2, Information = 3, Hint = 4 };

// A protocol diagnostic with exactly the members this server fills.
struct LspDiagnostic {
  Range range;
  DiagnosticSeverity severity = DiagnosticSeverity::Error;
  std::optional<std::string> code;
  std::string source;
  std::string message;

  bool operator==(const LspDiagnostic&) const = default;
};

void to_json(nlohmann::json& out, const Position& position);
void to_json(nlohmann::json& out, const Range& range);
void to_json(nlohmann::json& out, const LspDiagnostic& diagnostic);

}  // namespace vorn
