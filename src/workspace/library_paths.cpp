#include "workspace/library_paths.hpp"

#include <cstdint>
#include <cstdlib>
#include <optional>

#include "text/utf8.hpp"

namespace vorn {

namespace {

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
