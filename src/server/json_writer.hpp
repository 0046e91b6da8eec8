// Writing JSON text straight into a string, byte for byte as nlohmann::json's
// dump(-1, ' ', false, error_handler_t::replace) writes the same values, for answers too large to
// build as a tree first. Object members must be written in the order the tree would sort them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vorn {

// `text` as a quoted JSON string: '"', '\\' and control characters escaped (the short escapes
// where JSON has one, else "\u00xx"), everything else as it stands; text that is not valid UTF-8
// gets U+FFFD where nlohmann's replacement puts it.
void write_json_string(std::string& out, std::string_view text);

void write_json_number(std::string& out, std::uint64_t value);

}  // namespace vorn
