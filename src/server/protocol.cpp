#include "server/protocol.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "text/utf8.hpp"

namespace vorn {

void to_json(nlohmann::json& out, const Position& position) {
  out = nlohmann::json{{"line", position.line}, {"character", position.character}};
}

void to_json(nlohmann::json& out, const Range& range) {
  out = nlohmann::json{{"start", range.start}, {"end", range.end}};
}

void to_json(nlohmann::json& out, const LspDiagnostic& diagnostic) {
  out = nlohmann::json{{"range", diagnostic.range},
                       {"severity", static_cast<int>(diagnostic.severity)},
                       {"source", diagnostic.source},
                       {"message", diagnostic.message}};
  if (diagnostic.code) out["code"] = *diagnostic.code;
}

nlohmann::ordered_json drill_down_status_notification(const DrillDownStatusParams& params) {
  const auto position = [](const Position& at) {
    return nlohmann::ordered_json{{"line", at.line}, {"character", at.character}};
  };
  return {{"jsonrpc", "2.0"},
          {"method", "vorn/drillDownStatus"},
          {"params",
           {{"uri", params.uri},
            {"range", {{"start", position(params.range.start)}, {"end", position(params.range.end)}}},
            {"level", params.level == DrillDownLevel::Info ? "info" : "warning"},
            {"message", params.message}}}};
}

namespace {

std::uint32_t saturating_add(std::uint32_t base, std::uint64_t extra) {
  constexpr std::uint64_t max = std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(max, base + extra));
}

}  // namespace

Range span_to_range(const Span& span, std::string_view text) {
  const std::uint32_t line = span.line > 0 ? span.line - 1 : 0;
  const std::uint32_t character = span.column > 0 ? span.column - 1 : 0;
  const std::uint64_t length = text.size();
  const std::uint64_t s = std::min(span.start, length);
  const std::uint64_t e = std::max(s, std::min(span.end, length));
  const std::uint64_t width = utf8_count_chars(text, s, e);
  return Range{Position{line, character}, Position{line, saturating_add(character, width)}};
}

std::uint64_t position_to_offset(const LineIndex& lines, Position position) {
  return lines.offset_at(position.line, position.character);
}

LspDiagnostic to_lsp_diagnostic(const SourceDiagnostic& finding, std::string_view text) {
  return LspDiagnostic{
      span_to_range(finding.span, text),
      // Unknown severity bytes cannot come from the checks; clamp rather than emit a bad value.
      static_cast<DiagnosticSeverity>(std::min<int>(finding.severity, 3) + 1),
      finding.code,
      "vorn",
      finding.message,
  };
}

void push_lsp_diagnostic(std::vector<LspDiagnostic>& out, const SourceDiagnostic& finding,
                         std::string_view text) {
  out.push_back(to_lsp_diagnostic(finding, text));
}

}  // namespace vorn
