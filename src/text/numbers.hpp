// Readers of decimal integers and floats. None accepts white space, and none throws.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace vorn {

// A signed 64-bit decimal with an optional leading sign; nothing when empty, malformed or out
// of range.
std::optional<std::int64_t> parse_i64(std::string_view text);

// As parse_i64, within the signed 32-bit range.
std::optional<std::int32_t> parse_i32(std::string_view text);

// An unsigned 64-bit decimal with an optional leading "+"; nothing for the empty text, a lone
// sign, any other character or a value above the range.
std::optional<std::uint64_t> parse_u64(std::string_view text);

// As parse_u64, up to 4294967295.
std::optional<std::uint32_t> parse_u32(std::string_view text);

// A 64-bit float: an optional sign, then either decimal digits with an optional "." and an
// optional exponent ("e" or "E", an optional sign, digits), or "inf", "infinity" or "nan" in any
// case. No hexadecimal form. Magnitudes beyond the range read as infinity or (towards) zero.
std::optional<double> parse_f64(std::string_view text);

}  // namespace vorn
