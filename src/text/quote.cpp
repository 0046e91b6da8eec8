/*
 * Views that narrow the caller's text without copying it.
 */
#include "text/quote.hpp"

#include "text/trim.hpp"

namespace vorn {

std::string_view unquote_once(std::string_view text) {
  // The size test keeps a lone '"' from counting as both first and last byte; it comes back
  // unchanged.
  if (text.size() > 1 && text.front() == '"' && text.back() == '"') return text.substr(1, text.size() - 2);
  return text;
}

std::string_view strip_quotes(std::string_view text) {
  while (!text.empty() && text.front() == '"') text.remove_prefix(1);
  while (!text.empty() && text.back() == '"') text.remove_suffix(1);
  return text;
}

std::string_view trim_unquote(std::string_view text) { return unquote_once(trim_unicode(text)); }

}  // namespace vorn
