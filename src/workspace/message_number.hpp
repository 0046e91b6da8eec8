// Numbers as they appear inside finding messages.
#pragma once

#include <string>

namespace vorn {

// The shortest decimal text that reads back as the same double, never with an exponent and without
// a fraction for integral values ("2", "0.5", "0.0000001"); "inf", "-inf" and "NaN" otherwise.
std::string format_message_number(double value);

}  // namespace vorn
