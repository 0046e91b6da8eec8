/*
 * Keeps environment variables in a name-to-value map, filled from the process's entry array or by
 * set, and answers lookups with views into the stored values.
 */
#include "workspace/environment.hpp"

#include <utility>

namespace vorn {

Environment Environment::from_entries(const char* const* entries) {
  Environment environment;
  if (entries == nullptr) return environment;
  for (; *entries != nullptr; ++entries) {
    const std::string_view entry(*entries);
    const std::size_t equals = entry.find('=');
    if (equals == std::string_view::npos) continue;
    // emplace keeps an existing name, so the first entry wins; "A=b=c" gives A the value "b=c".
    environment.variables_.emplace(entry.substr(0, equals), entry.substr(equals + 1));
  }
  return environment;
}

void Environment::set(std::string name, std::string value) {
  // The explicit length of 2 keeps the NUL in the set of searched characters.
  if (name.find_first_of(std::string_view("=\0", 2)) != std::string::npos) return;
  variables_.insert_or_assign(std::move(name), std::move(value));
}

std::optional<std::string_view> Environment::find(std::string_view name) const {
  const auto found = variables_.find(name);
  if (found == variables_.end()) return std::nullopt;
  // The view stays valid until this variable is replaced or the environment is destroyed.
  return std::string_view(found->second);
}

}  // namespace vorn
