// The "// drc-ignore:" comments that silence design-rule findings of one instance.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "syntax/diagnostic.hpp"

namespace vorn {

// The codes for the instance at `span`: those after the first marker on its own line; when that
// gives none, those after a marker that starts the (trimmed) line directly above. Codes are split
// at ",", trimmed, upper-cased, empty ones dropped, duplicates kept. The empty text or a span on
// line 0 gives none.
std::vector<std::string> scan_drc_ignore(std::string_view text, const Span& span);

// scan_drc_ignore for many instances of one text in ascending line order: walks the text once
// instead of once per instance. An earlier line than the last one asked for is still answered,
// by starting over.
class DrcIgnoreScanner {
 public:
  // `start` (optional) is any span of the text from which the walk may begin, such as the span
  // of the enclosing module.
  explicit DrcIgnoreScanner(std::string_view text, const std::optional<Span>& start = std::nullopt);

  std::vector<std::string> scan(const Span& span);

 private:
  std::vector<std::string> scan_line(const Span& span);
  // The text of line `number` without its line break, when the text has that line.
  std::optional<std::string_view> line(std::uint32_t number);

  std::string_view text_;
  // The answer depends on the line alone; many instances on one long line ask for it in a row.
  std::uint32_t answered_line_ = 0;
  std::vector<std::string> answered_codes_;
  std::size_t line_start_ = 0;  // offset where line `line_number_` begins
  std::uint32_t line_number_ = 1;
};

}  // namespace vorn
