#include "server/json_writer.hpp"

#include <charconv>

#include <nlohmann/json.hpp>

#include "text/utf8.hpp"

namespace vorn {

namespace {

bool needs_escape(unsigned char byte) { return byte < 0x20 || byte == '"' || byte == '\\'; }

void write_escape(std::string& out, unsigned char byte) {
  switch (byte) {
    case '"': out += "\\\""; return;
    case '\\': out += "\\\\"; return;
    case '\b': out += "\\b"; return;
    case '\t': out += "\\t"; return;
    case '\n': out += "\\n"; return;
    case '\f': out += "\\f"; return;
    case '\r': out += "\\r"; return;
    default: break;
  }
  constexpr char hex[] = "0123456789abcdef";
  out += "\\u00";
  out += hex[byte >> 4];
  out += hex[byte & 0xF];
}

}  // namespace

void write_json_string(std::string& out, std::string_view text) {
  // Where each invalid sequence's replacement goes is nlohmann's own rule; such text is rare
  // enough to leave to it.
  if (!is_valid_utf8(text)) {
    out += nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return;
  }
  out += '"';
  std::size_t run = 0;  // start of the bytes not yet written
  for (std::size_t at = 0; at < text.size(); ++at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (!needs_escape(byte)) continue;
    out.append(text, run, at - run);
    write_escape(out, byte);
    run = at + 1;
  }
  out.append(text, run, text.size() - run);
  out += '"';
}

void write_json_number(std::string& out, std::uint64_t value) {
  char digits[20];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, end);
}

}  // namespace vorn
