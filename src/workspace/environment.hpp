// The process environment as the server read it once at start-up: the analysis looks variables up
// here instead of in the live environment.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace vorn {

class Environment {
 public:
  Environment() = default;

  // From "NAME=value" entries, as the process received them (a null-terminated array). An entry
  // without "=" is left out; of two entries for one name the first counts, as for getenv.
  static Environment from_entries(const char* const* entries);

  // Sets or replaces a variable. A name holding "=" or a NUL byte names no variable and is ignored.
  void set(std::string name, std::string value);

  // The variable's value, byte for byte; nothing when it is unset.
  std::optional<std::string_view> find(std::string_view name) const;

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };
  std::unordered_map<std::string, std::string, Hash, std::equal_to<>> variables_;
};

}  // namespace vorn
