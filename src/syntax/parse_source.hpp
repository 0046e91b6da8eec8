// The one entry from source or library text to its syntax tree.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "syntax/ast.hpp"
#include "syntax/diagnostic.hpp"
#include "syntax/span.hpp"

namespace vorn {

struct ParseResult {
  AstFile ast;
  std::vector<SourceDiagnostic> diagnostics;
};

// Blanks the version header lines, parses, and after a syntax error reports one "E001" and parses
// once more from the next plausible top-level item. Never fails.
ParseResult parse_source(std::string_view text);

// The same with the text's line index already built: `lines` must be LineIndex::build(text). The
// blanked header lines keep the text's line starts and no node starts on one, so the text's index
// gives every node's span.
ParseResult parse_source(std::string_view text, const LineIndex& lines);

// The text after "vorn-version:" when `line` (without its line break) is a version header line:
// blanks, "#", blanks, "vorn-version:"; nothing otherwise.
std::optional<std::string_view> version_header_value(std::string_view line);

// The steps of parse_source, exposed for their tests.

// A copy of `text` with every version header line ("# vorn-version: ...") turned into spaces,
// keeping its line breaks, so offsets, lines and columns stay valid for `text`; nothing when `text`
// has no header line (it is parsed as it stands).
std::optional<std::string> blank_version_headers(std::string_view text);

// Where parsing resumes after a syntax error at `error_offset`; nothing when the scan finds no
// resume point before the end of the text.
std::optional<std::uint64_t> find_resume_point(std::string_view text, std::uint64_t error_offset);

}  // namespace vorn
