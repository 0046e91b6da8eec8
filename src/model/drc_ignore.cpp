#include "model/drc_ignore.hpp"

#include "text/trim.hpp"
#include "text/upper_case.hpp"

namespace vorn {
namespace {

constexpr std::string_view marker = "// drc-ignore:";

// Splits at each comma, so " e101, ,w2" gives E101 and W2; a rest with no comma is one piece, and
// a blank rest gives no codes.
std::vector<std::string> read_codes(std::string_view rest) {
  std::vector<std::string> codes;
  while (true) {
    const std::size_t comma = rest.find(',');
    const std::string_view piece = trim_unicode(rest.substr(0, comma));
    if (!piece.empty()) codes.push_back(to_upper_unicode(piece));
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return codes;
}

}  // namespace

DrcIgnoreScanner::DrcIgnoreScanner(std::string_view text, const std::optional<Span>& start)
    : text_(text) {
  if (start && start->line >= 1 && start->start <= text.size()) {
    const std::size_t before = text.substr(0, start->start).rfind('\n');
    line_start_ = before == std::string_view::npos ? 0 : before + 1;
    line_number_ = start->line;
  }
}

std::optional<std::string_view> DrcIgnoreScanner::line(std::uint32_t number) {
  // Going back restarts from offset 0, so a request out of order costs a walk from the top.
  if (number < line_number_) {
    line_start_ = 0;
    line_number_ = 1;
  }
  while (line_number_ < number) {
    const std::size_t end = text_.find('\n', line_start_);
    if (end == std::string_view::npos) return std::nullopt;
    line_start_ = end + 1;
    ++line_number_;
  }
  // No line follows a final line feed.
  if (line_start_ >= text_.size()) return std::nullopt;
  std::string_view rest = text_.substr(line_start_);
  const std::size_t end = rest.find('\n');
  if (end == std::string_view::npos) return rest;
  std::string_view content = rest.substr(0, end);
  if (content.ends_with('\r')) content.remove_suffix(1);
  return content;
}

std::vector<std::string> DrcIgnoreScanner::scan(const Span& span) {
  if (text_.empty() || span.line == 0) return {};
  // answered_line_ starts at 0, which the guard above never lets through, so the first call always
  // scans; the cached codes are returned as a copy.
  if (span.line != answered_line_) {
    answered_codes_ = scan_line(span);
    answered_line_ = span.line;
  }
  return answered_codes_;
}

std::vector<std::string> DrcIgnoreScanner::scan_line(const Span& span) {
  std::optional<std::string_view> above;
  // The line above is read first so the walk only moves forward; reading the own line first would
  // send every lookup of the line above back to the start.
  if (span.line >= 2) above = line(span.line - 1);
  if (std::optional<std::string_view> own = line(span.line)) {
    const std::size_t at = own->find(marker);
    if (at != std::string_view::npos) {
      std::vector<std::string> codes = read_codes(own->substr(at + marker.size()));
      // A marker followed only by commas or blanks falls through to the line above.
      if (!codes.empty()) return codes;
    }
  }
  if (above) {
    // The marker ends in a character that is not white space, so only a line that starts with it
    // needs its end trimmed.
    const std::string_view trimmed = trim_start_unicode(*above);
    if (trimmed.starts_with(marker)) {
      return read_codes(trim_end_unicode(trimmed).substr(marker.size()));
    }
  }
  return {};
}

std::vector<std::string> scan_drc_ignore(std::string_view text, const Span& span) {
  // This builds a fresh scanner, so each call walks from the start of the text.
  return DrcIgnoreScanner(text).scan(span);
}

}  // namespace vorn
