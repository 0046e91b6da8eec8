/*
 * Parses version requirements made of comma-separated comparators and checks a version's three
 * numbers against them. Each comparator is an optional operator followed by major[.minor[.patch]],
 * optional pre-release and build parts, and "*", "x" or "X" wildcards. numeric, identifier and
 * comparator take a string_view by reference and remove what they consume. Each returns a Fail
 * message or nothing. version_req_matches requires every comparator to match. A requirement made
 * of a lone wildcard has no comparators and so matches every version.
 */
#include "workspace/version_req.hpp"

#include <array>
#include <cstdio>
#include <utility>

#include "text/utf8.hpp"

namespace vorn {

namespace {

// Up to 32 comparators are accepted; a comma after the 32nd is an error, even if nothing follows
// it.
constexpr std::size_t max_comparators = 32;

enum class Position : std::uint8_t { Major, Minor, Patch, Pre, Build };

std::string_view position_name(Position pos) {
  switch (pos) {
    case Position::Major: return "major version number";
    case Position::Minor: return "minor version number";
    case Position::Patch: return "patch version number";
    case Position::Pre: return "pre-release identifier";
    case Position::Build: return "build metadata";
  }
  return "";
}

// The character at the start of `text` (not empty) in single quotes, with quotes, backslashes and
// control characters escaped so the message stays on one line.
std::string quoted_char(std::string_view text) {
  const auto c = static_cast<unsigned char>(text[0]);
  const std::size_t len = utf8_char_length(text, 0);
  std::string out = "'";
  switch (c) {
    case '\0': out += "\\0"; break;
    case '\t': out += "\\t"; break;
    case '\n': out += "\\n"; break;
    case '\r': out += "\\r"; break;
    case '\'': out += "\\'"; break;
    case '\\': out += "\\\\"; break;
    default:
      if (c < 0x20 || c == 0x7F) {
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "\\u{%x}", static_cast<unsigned>(c));
        out += buffer;
      } else {
        out.append(text.substr(0, len));
      }
  }
  out += '\'';
  return out;
}

struct Fail {
  std::string message;
};

std::string_view trim_spaces(std::string_view text) {
  // Only spaces are trimmed, not tabs, and only at the front. Callers rely on this between parts,
  // so a leading tab counts as an unexpected character.
  std::size_t i = text.find_first_not_of(' ');
  return i == std::string_view::npos ? std::string_view() : text.substr(i);
}

std::optional<char> wildcard(std::string_view& text) {
  // Consumes one wildcard character and returns which one it was, so messages can echo it.
  if (!text.empty() && (text[0] == '*' || text[0] == 'x' || text[0] == 'X')) {
    char c = text[0];
    text.remove_prefix(1);
    return c;
  }
  return std::nullopt;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::optional<Fail> numeric(std::string_view& text, Position pos, std::uint64_t& value) {
  std::size_t len = 0;
  value = 0;
  while (len < text.size() && is_digit(text[len])) {
    // Rejects a digit that follows a leading zero: "0" and "10" pass, while "01" and "00" fail.
    if (value == 0 && len > 0) return Fail{"invalid leading zero in " + std::string(position_name(pos))};
    std::uint64_t digit = static_cast<std::uint64_t>(text[len] - '0');
    // The check runs before the multiply: value * 10 + digit fits in 64 bits exactly when value is
    // at most (UINT64_MAX - digit) / 10. For example, "18446744073709551615" reads, while
    // "18446744073709551616" fails on its last digit.
    if (value > (UINT64_MAX - digit) / 10) {
      return Fail{"value out of range while parsing " + std::string(position_name(pos))};
    }
    value = value * 10 + digit;
    ++len;
  }
  if (len > 0) {
    text.remove_prefix(len);
    return std::nullopt;
  }
  // No digits were read. The message names the offending character, or reports the end of input.
  if (!text.empty()) {
    return Fail{"unexpected character " + quoted_char(text) + " while parsing " +
                std::string(position_name(pos))};
  }
  return Fail{"unexpected end of input while parsing " + std::string(position_name(pos))};
}

// Dot-separated segments of [0-9A-Za-z-]; an empty result when nothing identifier-like follows.
std::optional<Fail> identifier(std::string_view& text, Position pos, std::string_view& out) {
  // `accumulated` counts the characters of finished segments and their dots, and `segment` the
  // length of the current one. An empty segment, as in "a..b" or a trailing ".", fails. Finding
  // nothing at all sets `out` empty and leaves the caller to reject it.
  std::size_t accumulated = 0;
  std::size_t segment = 0;
  bool nondigit = false;
  for (;;) {
    std::size_t at = accumulated + segment;
    char c = at < text.size() ? text[at] : '\0';
    bool end = at >= text.size();
    if (!end && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-')) {
      ++segment;
      nondigit = true;
      continue;
    }
    if (!end && is_digit(c)) {
      ++segment;
      continue;
    }
    bool dot = !end && c == '.';
    if (segment == 0) {
      if (accumulated == 0 && !dot) {
        out = {};
        return std::nullopt;
      }
      return Fail{"empty identifier segment in " + std::string(position_name(pos))};
    }
    // Pre-release only: an all-digit segment longer than one character that starts with "0", such
    // as "01", fails, while "0" and "0a" pass. Build metadata allows leading zeros.
    if (pos == Position::Pre && segment > 1 && !nondigit && text[accumulated] == '0') {
      return Fail{"invalid leading zero in " + std::string(position_name(pos))};
    }
    accumulated += segment;
    if (dot) {
      accumulated += 1;
      segment = 0;
      nondigit = false;
    } else {
      out = text.substr(0, accumulated);
      text.remove_prefix(accumulated);
      return std::nullopt;
    }
  }
}

// Two-character operators come before their one-character prefixes.
constexpr std::array<std::pair<std::string_view, ReqOp>, 7> operators = {{
    {">=", ReqOp::GreaterEq},
    {"<=", ReqOp::LessEq},
    {"=", ReqOp::Exact},
    {">", ReqOp::Greater},
    {"<", ReqOp::Less},
    {"~", ReqOp::Tilde},
    {"^", ReqOp::Caret},
}};

// One comparator; `pos` ends at the last part read, for the message about what follows it.
std::optional<Fail> comparator(std::string_view& text, ReqComparator& out, Position& pos) {
  // Caret is the default operator. A wildcard minor or patch turns a default-operator comparator
  // into Wildcard, but an explicit operator stays. For example, "1.*" becomes Wildcard with major
  // 1, while ">=1.*" stays GreaterEq with minor unset.
  ReqOp op = ReqOp::Caret;
  bool default_op = true;
  // The first matching prefix wins; the table order makes ">=" match before ">".
  for (const auto& [prefix, prefix_op] : operators) {
    if (!text.starts_with(prefix)) continue;
    op = prefix_op;
    default_op = false;
    text.remove_prefix(prefix.size());
    break;
  }
  text = trim_spaces(text);

  pos = Position::Major;
  std::uint64_t number = 0;
  if (auto fail = numeric(text, pos, number)) return fail;
  out.major = number;
  bool minor_wildcard = false;
  if (text.starts_with('.')) {
    text.remove_prefix(1);
    pos = Position::Minor;
    if (wildcard(text)) {
      minor_wildcard = true;
      if (default_op) op = ReqOp::Wildcard;
    } else {
      if (auto fail = numeric(text, pos, number)) return fail;
      out.minor = number;
    }
  }
  if (text.starts_with('.')) {
    text.remove_prefix(1);
    pos = Position::Patch;
    if (wildcard(text)) {
      if (default_op) op = ReqOp::Wildcard;
    } else if (minor_wildcard) {
      return Fail{"unexpected character after wildcard in version req"};
    } else {
      if (auto fail = numeric(text, pos, number)) return fail;
      out.patch = number;
    }
  }
  // Pre-release and build parts are read only after a full patch. In "1.2-beta" the "-beta" is
  // left for the caller, which reports "expected comma".
  if (out.patch && text.starts_with('-')) {
    text.remove_prefix(1);
    pos = Position::Pre;
    std::string_view pre;
    if (auto fail = identifier(text, pos, pre)) return fail;
    if (pre.empty()) return Fail{"empty identifier segment in " + std::string(position_name(pos))};
    out.pre = std::string(pre);
  }
  if (out.patch && text.starts_with('+')) {
    text.remove_prefix(1);
    pos = Position::Build;
    std::string_view build;
    // Build metadata is checked for its shape but not stored, so it never affects matching.
    if (auto fail = identifier(text, pos, build)) return fail;
    if (build.empty()) return Fail{"empty identifier segment in " + std::string(position_name(pos))};
  }
  out.op = op;
  // Trailing spaces are removed so that the caller sees either the comma or the end.
  text = trim_spaces(text);
  return std::nullopt;
}

std::string wildcard_only_message(char c) {
  return std::string("wildcard req (") + c + ") must be the only comparator in the version req";
}

// An unset minor or patch matches any value, so "=1.2" matches 1.2.0 and 1.2.9. A comparator with
// a pre-release never matches, because the checked version carries none.
bool matches_exact(const ReqComparator& c, std::uint64_t a, std::uint64_t b, std::uint64_t p) {
  if (a != c.major) return false;
  if (c.minor && b != *c.minor) return false;
  if (c.patch && p != *c.patch) return false;
  return c.pre.empty();
}

// A release version sorts above the same numbers with a pre-release part.
bool matches_greater(const ReqComparator& c, std::uint64_t a, std::uint64_t b, std::uint64_t p) {
  // With minor unset, ">1" matches only majors above 1. When all three numbers are equal, only a
  // comparator with a pre-release matches, so ">1.2.3-alpha" accepts 1.2.3.
  if (a != c.major) return a > c.major;
  if (!c.minor) return false;
  if (b != *c.minor) return b > *c.minor;
  if (!c.patch) return false;
  if (p != *c.patch) return p > *c.patch;
  return !c.pre.empty();
}

// Equal numbers never count as less, even against a pre-release, which matches a release sorting
// above it.
bool matches_less(const ReqComparator& c, std::uint64_t a, std::uint64_t b, std::uint64_t p) {
  if (a != c.major) return a < c.major;
  if (!c.minor) return false;
  if (b != *c.minor) return b < *c.minor;
  if (!c.patch) return false;
  if (p != *c.patch) return p < *c.patch;
  return false;
}

// Major must match, and minor too when given; the patch may be equal or higher. For example,
// "~1.2.3" accepts 1.2.3 and 1.2.9 but not 1.3.0.
bool matches_tilde(const ReqComparator& c, std::uint64_t a, std::uint64_t b, std::uint64_t p) {
  if (a != c.major) return false;
  if (c.minor && b != *c.minor) return false;
  if (c.patch && p != *c.patch) return p > *c.patch;
  return true;
}

// The leftmost nonzero number is fixed. "^1.2.3" accepts 1.b.p at or above 1.2.3. "^0.2.3" accepts
// 0.2.p with p at least 3, and "^0.0.3" accepts only 0.0.3. "^0.2" accepts 0.2.*, and "^1" accepts
// any 1.x.y.
bool matches_caret(const ReqComparator& c, std::uint64_t a, std::uint64_t b, std::uint64_t p) {
  if (a != c.major) return false;
  if (!c.minor) return true;
  std::uint64_t minor = *c.minor;
  if (!c.patch) return c.major > 0 ? b >= minor : b == minor;
  std::uint64_t patch = *c.patch;
  if (c.major > 0) {
    if (b != minor) return b > minor;
    if (p != patch) return p > patch;
  } else if (minor > 0) {
    if (b != minor) return false;
    if (p != patch) return p > patch;
  } else if (b != minor || p != patch) {
    return false;
  }
  return true;
}

}  // namespace

std::variant<VersionReq, VersionReqError> parse_version_req(std::string_view text) {
  // After trimming, an empty text fails in the first comparator with "unexpected end of input
  // while parsing major version number".
  text = trim_spaces(text);
  {
    std::string_view rest = text;
    if (auto c = wildcard(rest)) {
      rest = trim_spaces(rest);
      if (rest.empty()) return VersionReq{};
      // A leading wildcard alone gives a requirement with no comparators. A wildcard followed by a
      // comma, or by anything else, is an error.
      if (rest.starts_with(',')) return VersionReqError{wildcard_only_message(*c)};
      return VersionReqError{"unexpected character after wildcard in version req"};
    }
  }
  VersionReq req;
  for (;;) {
    std::string_view start = text;
    ReqComparator cmp;
    Position pos = Position::Major;
    if (auto fail = comparator(text, cmp, pos)) {
      // A wildcard after other comparators: say that it must stand alone.
      std::string_view rest = start;
      if (auto c = wildcard(rest)) {
        rest = trim_spaces(rest);
        if (rest.empty() || rest.starts_with(',')) return VersionReqError{wildcard_only_message(*c)};
      }
      return VersionReqError{std::move(fail->message)};
    }
    req.comparators.push_back(std::move(cmp));
    if (text.empty()) return req;
    if (!text.starts_with(',')) {
      return VersionReqError{"expected comma after " + std::string(position_name(pos)) +
                             ", found " + quoted_char(text)};
    }
    // A trailing comma, as in "1.2.3,", makes the next comparator fail on the end of input.
    text = trim_spaces(text.substr(1));
    if (req.comparators.size() == max_comparators) {
      return VersionReqError{"excessive number of version comparators"};
    }
  }
}

bool version_req_matches(const VersionReq& req, std::uint64_t major, std::uint64_t minor,
                         std::uint64_t patch) {
  for (const ReqComparator& c : req.comparators) {
    bool ok = false;
    switch (c.op) {
      case ReqOp::Exact:
      // Wildcard comparators reuse exact matching, since their unset minor or patch matches
      // anything.
      case ReqOp::Wildcard: ok = matches_exact(c, major, minor, patch); break;
      case ReqOp::Greater: ok = matches_greater(c, major, minor, patch); break;
      case ReqOp::GreaterEq:
        // ">=" is exact or greater. A comparator with a pre-release never matches as exact, so the
        // greater rule alone decides equal numbers.
        ok = matches_exact(c, major, minor, patch) || matches_greater(c, major, minor, patch);
        break;
      case ReqOp::Less: ok = matches_less(c, major, minor, patch); break;
      case ReqOp::LessEq:
        ok = matches_exact(c, major, minor, patch) || matches_less(c, major, minor, patch);
        break;
      case ReqOp::Tilde: ok = matches_tilde(c, major, minor, patch); break;
      case ReqOp::Caret: ok = matches_caret(c, major, minor, patch); break;
    }
    if (!ok) return false;
  }
  return true;
}

}  // namespace vorn
