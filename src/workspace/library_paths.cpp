#include "workspace/library_paths.hpp"

#include <optional>

#include "text/utf8.hpp"

namespace vorn {

namespace {

// The value of an environment variable when it is set and valid Unicode.
std::optional<std::string_view> unicode_env(const Environment& environment, std::string_view name) {
  std::optional<std::string_view> value = environment.find(name);
  if (!value || !is_valid_utf8(*value)) return std::nullopt;
  return value;
}

}  // namespace

std::string expand_library_path(std::string_view path, const Environment& environment) {
  std::string text(path);
  if (text.starts_with("~/")) {
    if (auto home = unicode_env(environment, "HOME")) text = std::string(*home) + "/" + text.substr(2);
  } else if (text == "~") {
    if (auto home = unicode_env(environment, "HOME")) text = std::string(*home);
  }

  std::string out;
  out.reserve(text.size());
  std::string_view rest(text);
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
    // No variable is named with "=" (the environment's entries end their names there), so such a
    // name finds nothing, and neither does one with a NUL byte.
    const std::optional<std::string_view> value =
        unicode_env(environment, rest.substr(open + 2, close - open - 2));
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
