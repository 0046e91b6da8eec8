#include "syntax/parse_source.hpp"

#include <algorithm>
#include <optional>

#include "grammar/grammar.hpp"
#include "syntax/build_file.hpp"
#include "syntax/node_text.hpp"
#include "syntax/span.hpp"
#include "text/char_class.hpp"
#include "text/trim.hpp"

namespace vorn {

namespace {

// Builds each child of the `file` node into `result` as the parse hands it over. What a parse built
// before it failed, or before it started over, is taken out again: the findings from `kept` on and
// every part of the tree, which is empty before a parse.
class FileBuilder final : public FileItemSink {
 public:
  FileBuilder(const LineIndex& lines, ParseResult& result)
      : lines_(lines), result_(result), kept_(result.diagnostics.size()) {}

  void item(ParseNode node) override {
    build_file_item(node, lines_, result_.ast, result_.diagnostics);
  }
  void reset() override {
    result_.ast = AstFile{};
    result_.diagnostics.resize(kept_);
  }

 private:
  const LineIndex& lines_;
  ParseResult& result_;
  std::size_t kept_;
};

}  // namespace

std::optional<std::string> blank_version_headers(std::string_view text) {
  // The copy is made at the first header line; later ones are overwritten in place.
  std::optional<std::string> copy;
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t newline = text.find('\n', begin);
    std::size_t end = newline == std::string_view::npos ? text.size() : newline + 1;
    std::size_t content_end = end;
    while (content_end > begin && (text[content_end - 1] == '\n' || text[content_end - 1] == '\r')) {
      --content_end;
    }
    // A line whose first byte after its spaces and tabs is ASCII, but neither white space nor "#",
    // is no header line: most lines, indented or not, need no closer look.
    std::size_t first_at = begin;
    while (first_at < content_end && (text[first_at] == ' ' || text[first_at] == '\t')) ++first_at;
    const auto first = first_at < content_end ? static_cast<unsigned char>(text[first_at]) : 0;
    const bool maybe_header = first >= 0x80 || first == '#' || is_unicode_white_space(first);
    if (maybe_header && version_header_value(text.substr(begin, content_end - begin))) {
      if (!copy) copy.emplace(text);
      std::fill(copy->begin() + static_cast<std::ptrdiff_t>(begin),
                copy->begin() + static_cast<std::ptrdiff_t>(content_end), ' ');
    }
    begin = end;
  }
  return copy;
}

std::optional<std::string_view> version_header_value(std::string_view line) {
  constexpr std::string_view keyword = "vorn-version:";
  const std::string_view rest = trim_start_unicode(line);
  if (!rest.starts_with('#')) return std::nullopt;
  const std::string_view after_hash = trim_start_unicode(rest.substr(1));
  if (!after_hash.starts_with(keyword)) return std::nullopt;
  return after_hash.substr(keyword.size());
}

std::optional<std::uint64_t> find_resume_point(std::string_view text, std::uint64_t error_offset) {
  const std::size_t size = text.size();
  std::size_t pos = error_offset >= size ? size : static_cast<std::size_t>(error_offset) + 1;
  std::uint64_t depth = 0;
  while (pos < size) {
    char c = text[pos];
    if (c == '{') {
      ++depth;
    } else if (c == '}') {
      if (depth == 0) {
        std::size_t resume = pos + 1;
        while (resume < size && (text[resume] == '\r' || text[resume] == '\n')) ++resume;
        return resume;
      }
      --depth;
    } else if (c == '\n' && depth == 0) {
      std::size_t next = pos + 1;
      while (next < size && (text[next] == ' ' || text[next] == '\t' || text[next] == '\n' ||
                             text[next] == '\r')) {
        ++next;
      }
      std::string_view rest = text.substr(next);
      if (rest.starts_with("part ") || rest.starts_with("module ") || rest.starts_with("use ") ||
          rest.starts_with("///")) {
        return next;
      }
      // The first non-blank byte of the line is passed over unexamined.
      pos = next + 1;
      continue;
    }
    ++pos;
  }
  return std::nullopt;
}

ParseResult parse_source(std::string_view text) { return parse_source(text, LineIndex::build(text)); }

ParseResult parse_source(std::string_view text, const LineIndex& lines) {
  ParseResult result;
  const std::optional<std::string> copy = blank_version_headers(text);
  const std::string_view blanked = copy ? std::string_view(*copy) : text;

  FileBuilder first_builder(lines, result);
  const std::optional<SyntaxError> failed = GrammarParser::parse_file(blanked, 0, first_builder);
  if (!failed) return result;
  first_builder.reset();

  const SyntaxError& error = *failed;
  std::uint64_t offset = std::min<std::uint64_t>(error.position, text.size());
  Span at{offset, offset, static_cast<std::uint32_t>(error.line),
          static_cast<std::uint32_t>(error.column)};
  result.diagnostics.push_back(diagnostic_error_owned(format_syntax_error(error), at, "E001"));

  std::optional<std::uint64_t> resume = find_resume_point(text, offset);
  if (!resume || *resume >= text.size()) return result;

  // The remainder is parsed from the input text (its header lines stay as written); its nodes
  // report whole-text offsets through `base`, which the text's index serves.
  FileBuilder second_builder(lines, result);
  if (GrammarParser::parse_file(text.substr(*resume), *resume, second_builder))
    second_builder.reset();
  return result;
}

}  // namespace vorn
