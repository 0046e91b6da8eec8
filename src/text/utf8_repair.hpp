// Turning received bytes into valid UTF-8 text.
#pragma once

#include <string>

namespace vorn {

// Replaces each ill-formed sequence of `text` by U+FFFD, one replacement for each longest start
// of a sequence that could not become well formed (as Unicode recommends, and as browsers
// decode); a valid text is left untouched and costs no allocation.
void replace_invalid_utf8(std::string& text);

}  // namespace vorn
