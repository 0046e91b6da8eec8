// Full Unicode upper-casing of UTF-8 text.
#pragma once

#include <string>
#include <string_view>

namespace vorn {

// Every character replaced by its upper case, which may be several characters ("ß" gives "SS").
// Bytes that do not decode as UTF-8 are copied unchanged.
std::string to_upper_unicode(std::string_view text);

}  // namespace vorn
