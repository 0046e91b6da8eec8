#include "workspace/library_paths.hpp"

#include <cstdint>
#include <cstdlib>
#include <optional>

namespace vorn {

namespace {

bool is_valid_utf8(std::string_view text) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n) {
    auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    std::size_t len;
    std::uint32_t cp;
    if (c >= 0xC2 && c <= 0xDF) {
      len = 2;
      cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3;
      cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4;
      cp = c & 0x07;
    } else {
      return false;
    }
    if (n - i < len) return false;
    for (std::size_t k = 1; k < len; ++k) {
      auto cc = static_cast<unsigned char>(text[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not Unicode text.
    if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF)) {
      return false;
    }
    i += len;
  }
  return true;
}

// The value of an environment variable when it is set and valid Unicode.
std::optional<std::string_view> unicode_env(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) return std::nullopt;
  std::string_view view(value);
  if (!is_valid_utf8(view)) return std::nullopt;
  return view;
}

}  // namespace

std::string expand_library_path(std::string_view path) {
  std::string text(path);
  if (text.starts_with("~/")) {
    if (auto home = unicode_env("HOME")) text = std::string(*home) + "/" + text.substr(2);
  } else if (text == "~") {
    if (auto home = unicode_env("HOME")) text = std::string(*home);
  }

  std::string out;
  out.reserve(text.size());
  std::string_view rest(text);
  std::string name;
  for (;;) {
    std::size_t open = rest.find("${");
    if (open == std::string_view::npos) {
      out.append(rest);
      break;
    }
    out.append(rest.substr(0, open));
    std::size_t close = rest.find('}', open + 2);
    if (close == std::string_view::npos) {
      out.append(rest.substr(open));
      break;
    }
    name.assign(rest.substr(open + 2, close - open - 2));
    // No variable can be named with "=" or NUL: getenv would match "A=B" against a variable A
    // whose value starts with "B=", and would cut a name at its NUL. Such a name counts as unset.
    std::optional<std::string_view> value;
    if (name.find_first_of(std::string_view("=\0", 2)) == std::string::npos)
      value = unicode_env(name);
    if (value) {
      out.append(*value);
    } else {
      out.append(rest.substr(open, close - open + 1));
    }
    rest.remove_prefix(close + 1);
  }
  return out;
}

}  // namespace vorn
