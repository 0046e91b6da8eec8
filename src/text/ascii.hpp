// ASCII-only case folding and comparisons of texts.
#pragma once

#include <string>
#include <string_view>

namespace vorn {

constexpr char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The text with its ASCII letters in lower or upper case; every other byte kept.
std::string ascii_lower(std::string_view text);
std::string ascii_upper(std::string_view text);

// Equal when the texts differ at most in the case of ASCII letters.
bool ascii_iequals(std::string_view a, std::string_view b);

}  // namespace vorn
