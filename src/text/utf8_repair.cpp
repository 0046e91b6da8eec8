#include "text/utf8_repair.hpp"

#include <cstddef>
#include <string_view>
#include <utility>

#include "text/utf8.hpp"

namespace vorn {

namespace {

// The UTF-8 sequence that starts at `at`: its length when it is well formed; otherwise the length
// of its longest start that could still have become well formed (at least 1), which is replaced
// by one U+FFFD.
struct Sequence {
  std::size_t size;
  bool valid;
};

Sequence sequence_at(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return {1, true};
  std::size_t need = 0;
  unsigned char low = 0x80;  // the range of the first continuation byte
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    need = 1;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    need = 2;
    if (lead == 0xE0) low = 0xA0;  // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    need = 3;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    return {1, false};
  }
  std::size_t size = 1;
  for (; size <= need; ++size) {
    if (at + size >= text.size()) return {size, false};
    const unsigned char next = byte(at + size);
    if (next < low || next > high) return {size, false};
    low = 0x80;
    high = 0xBF;
  }
  return {size, true};
}

}  // namespace

void replace_invalid_utf8(std::string& text) {
  std::string out;
  std::size_t run = 0;  // start of the valid bytes not yet copied
  std::size_t at = 0;
  while (at < text.size()) {
    if (static_cast<unsigned char>(text[at]) < 0x80) {
      at = skip_ascii(text, at);
      continue;
    }
    const Sequence sequence = sequence_at(text, at);
    if (!sequence.valid) {
      if (out.empty()) out.reserve(text.size() + 16);
      out.append(text, run, at - run);
      out += "\xEF\xBF\xBD";
      run = at + sequence.size;
    }
    at += sequence.size;
  }
  if (run == 0) return;
  out.append(text, run);
  text = std::move(out);
}

}  // namespace vorn
