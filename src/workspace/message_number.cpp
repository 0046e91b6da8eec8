#include "workspace/message_number.hpp"

#include <charconv>
#include <cmath>

namespace vorn {

std::string format_message_number(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  // Fixed notation of the largest double has 309 digits; the shortest form never needs more.
  char buffer[400];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  return std::string(buffer, result.ptr);
}

}  // namespace vorn
