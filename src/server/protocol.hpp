// The protocol records this server reads and produces, their JSON form, and the conversions
// between protocol positions and the offsets and spans of a text. The only place that knows how
// the protocol counts lines and characters.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "analysis/definition.hpp"
#include "syntax/diagnostic.hpp"
#include "syntax/span.hpp"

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

// The parameters of the "vorn/drillDownStatus" notification, which tells the editor why a name
// has no definition to open.
struct DrillDownStatusParams {
  std::string uri;
  Range range;
  DrillDownLevel level = DrillDownLevel::Info;
  std::string message;
};

void to_json(nlohmann::json& out, const Position& position);
void to_json(nlohmann::json& out, const Range& range);
void to_json(nlohmann::json& out, const LspDiagnostic& diagnostic);

// The whole notification message; its parameters keep the order uri, range, level, message.
nlohmann::ordered_json drill_down_status_notification(const DrillDownStatusParams& params);

// The start comes from the span's line and column; only the width comes from its offsets, counted
// in characters and kept on the start line. Never fails, whatever text the span belongs to.
Range span_to_range(const Span& span, std::string_view text);

// The byte offset of a protocol position in the text `lines` indexes: a line past the last is the
// text's end, and a character past the end of its line is that line's "\n" (or the text's end).
std::uint64_t position_to_offset(const LineIndex& lines, Position position);

LspDiagnostic to_lsp_diagnostic(const SourceDiagnostic& finding, std::string_view text);

void push_lsp_diagnostic(std::vector<LspDiagnostic>& out, const SourceDiagnostic& finding,
                         std::string_view text);

}  // namespace vorn
