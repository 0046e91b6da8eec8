/*
 * Reads whole texts as numbers with std::from_chars, which must succeed and stop exactly at the
 * end; an error or any byte left over gives nothing. The 32-bit readers go through the 64-bit ones
 * and then check the range. The float reader takes off the sign and matches the infinity and NaN
 * words itself, and checks the decimal grammar before from_chars sees the digits.
 */
#include "text/numbers.hpp"

#include <charconv>
#include <cstdlib>
#include <limits>
#include <string>
#include <system_error>

#include "text/ascii.hpp"

namespace vorn {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Whether `text` (after its sign) is digits with an optional "." (at least one digit in all) and
// an optional exponent.
bool is_decimal_float(std::string_view text) {
  std::size_t i = 0;
  std::size_t digits = 0;
  while (i < text.size() && is_digit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && is_digit(text[i])) ++i, ++digits;
  }
  // digits counts both sides of the dot, so "5." and ".5" pass but "." alone does not.
  if (digits == 0) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    const std::size_t exponent_start = i;
    while (i < text.size() && is_digit(text[i])) ++i;
    // An exponent needs a digit: "1e" and "1e+" fail.
    if (i == exponent_start) return false;
  }
  return i == text.size();
}

}  // namespace

std::optional<std::int64_t> parse_i64(std::string_view text) {
  // from_chars takes a leading '-' but not '+', so a '+' is taken off here; a sign right after it
  // is refused, or "+-5" would read as -5.
  if (text.starts_with('+')) {
    text.remove_prefix(1);
    if (text.starts_with('+') || text.starts_with('-')) return std::nullopt;
  }
  if (text.empty()) return std::nullopt;
  std::int64_t value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

std::optional<std::int32_t> parse_i32(std::string_view text) {
  std::optional<std::int64_t> value = parse_i64(text);
  // For example "2147483648" reads as a 64-bit value but is one above the 32-bit maximum, so it
  // gives nothing.
  if (!value || *value < std::numeric_limits<std::int32_t>::min() ||
      *value > std::numeric_limits<std::int32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(*value);
}

std::optional<std::uint64_t> parse_u64(std::string_view text) {
  // No second-sign check is needed: the unsigned from_chars accepts no sign, so "++1" and "-1"
  // both fail there.
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

std::optional<std::uint32_t> parse_u32(std::string_view text) {
  std::optional<std::uint64_t> value = parse_u64(text);
  if (!value || *value > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  return static_cast<std::uint32_t>(*value);
}

std::optional<double> parse_f64(std::string_view text) {
  bool negative = false;
  std::string_view body = text;
  if (body.starts_with('+') || body.starts_with('-')) {
    negative = body.front() == '-';
    body.remove_prefix(1);
  }
  if (ascii_iequals(body, "inf") || ascii_iequals(body, "infinity")) {
    return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
  }
  if (ascii_iequals(body, "nan")) {
    return negative ? -std::numeric_limits<double>::quiet_NaN() : std::numeric_limits<double>::quiet_NaN();
  }
  if (!is_decimal_float(body)) return std::nullopt;
  double value = 0.0;
  const char* end = body.data() + body.size();
  auto [ptr, ec] = std::from_chars(body.data(), end, value);
  // from_chars leaves value untouched on this error; strtod, which needs a NUL-terminated text,
  // reads "1e400" as infinity and "1e-400" as zero.
  if (ec == std::errc::result_out_of_range) {
    // A well-formed number beyond the range still reads, as infinity or (towards) zero.
    const std::string copy(body);
    value = std::strtod(copy.c_str(), nullptr);
  } else if (ec != std::errc() || ptr != end) {
    return std::nullopt;
  }
  // The sign is applied last, so "-0" gives negative zero.
  return negative ? -value : value;
}

}  // namespace vorn
