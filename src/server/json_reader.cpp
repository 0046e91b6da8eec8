#include "server/json_reader.hpp"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "text/utf8.hpp"

namespace vorn {

namespace {

// Shorter strings are left to the library: finding them costs more than it saves.
constexpr std::size_t long_string = 1024;

bool json_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The closing quote of the string whose opening quote is at `open`, or npos.
std::size_t closing_quote(std::string_view text, std::size_t open) {
  for (std::size_t from = open + 1;;) {
    const void* found = std::memchr(text.data() + from, '"', text.size() - from);
    if (found == nullptr) return std::string_view::npos;
    const auto quote = static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
    // An odd run of backslashes before it ends in one that escapes it.
    std::size_t backslashes = 0;
    while (text[quote - 1 - backslashes] == '\\') ++backslashes;
    if (backslashes % 2 == 0) return quote;
    from = quote + 1;
  }
}

constexpr std::uint64_t ones = 0x0101010101010101ULL;

// The high bit of each byte of `word` that equals `c` is set (and possibly of a byte above one
// that does, which a byte loop then finds first).
constexpr std::uint64_t bytes_equal(std::uint64_t word, char c) {
  const std::uint64_t other = word ^ (ones * static_cast<unsigned char>(c));
  return (other - ones) & ~other;
}

// The first byte from `at` on for which `stop` holds, or the end. Steps eight bytes at a time
// while `stops` (the high bits of the bytes of a word that may stop, as `bytes_equal` sets them)
// finds none among them.
template <class WordStops, class ByteStops>
std::size_t run_end(std::string_view text, std::size_t at, WordStops stops, ByteStops stop) {
  constexpr std::uint64_t high_bits = 0x8080808080808080ULL;
  while (at + 8 <= text.size()) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + at, 8);
    if ((stops(word) & high_bits) != 0) break;
    at += 8;
  }
  while (at < text.size() && !stop(static_cast<unsigned char>(text[at]))) ++at;
  return at;
}

// The end of the bytes from `at` that a string token holds as they are: the first backslash or
// control character, or the end.
std::size_t plain_run_end(std::string_view raw, std::size_t at) {
  return run_end(
      raw, at,
      [](std::uint64_t word) { return bytes_equal(word, '\\') | ((word - ones * 0x20) & ~word); },
      [](unsigned char c) { return c == '\\' || c < 0x20; });
}

// The first quote or backslash from `at` on, or the end: where a string may end.
std::size_t string_run_end(std::string_view text, std::size_t at) {
  return run_end(
      text, at, [](std::uint64_t word) { return bytes_equal(word, '"') | bytes_equal(word, '\\'); },
      [](unsigned char c) { return c == '"' || c == '\\'; });
}

// The characters of a string token between its quotes, decoded; nothing for anything the library
// would refuse (a control character, a bad escape, a lone surrogate, bytes that are not UTF-8),
// which is then left to it.
std::optional<std::string> decode_string(std::string_view raw) {
  std::string out;
  out.reserve(raw.size());
  std::size_t at = 0;
  while (at < raw.size()) {
    const std::size_t run_end = plain_run_end(raw, at);
    const std::string_view run = raw.substr(at, run_end - at);
    if (!is_valid_utf8(run)) return std::nullopt;
    out += run;
    at = run_end;
    if (at == raw.size()) break;
    if (raw[at] != '\\' || at + 1 == raw.size()) return std::nullopt;
    const char kind = raw[at + 1];
    at += 2;
    switch (kind) {
      case '"': out += '"'; continue;
      case '\\': out += '\\'; continue;
      case '/': out += '/'; continue;
      case 'b': out += '\b'; continue;
      case 'f': out += '\f'; continue;
      case 'n': out += '\n'; continue;
      case 'r': out += '\r'; continue;
      case 't': out += '\t'; continue;
      case 'u': break;
      default: return std::nullopt;
    }
    std::optional<std::uint32_t> value = unicode_escape(raw, at - 2);
    if (!value || (*value >= 0xDC00 && *value <= 0xDFFF)) return std::nullopt;
    at += 4;
    if (*value >= 0xD800 && *value <= 0xDBFF) {
      const std::optional<std::uint32_t> low = unicode_escape(raw, at);
      if (!low || *low < 0xDC00 || *low > 0xDFFF) return std::nullopt;
      value = 0x10000 + ((*value - 0xD800) << 10) + (*low - 0xDC00);
      at += 6;
    }
    append_utf8(out, *value);
  }
  return out;
}

struct LongString {
  std::size_t value_index;  // among the string values of the text, in order
  std::string text;
};

}  // namespace

nlohmann::json parse_json(std::string_view text) {
  // Each long string value is decoded here and left empty in a copy of the text for the library;
  // a string followed by ':' is a member name and stays. Where this reading of the text differs
  // from the library's, the text is not JSON and the library refuses the copy as well.
  std::vector<LongString> long_strings;
  std::string shortened;
  std::size_t copied = 0;
  std::size_t values = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] != '"') continue;
    const std::size_t close = closing_quote(text, at);
    if (close == std::string_view::npos) break;
    std::size_t after = close + 1;
    while (after < text.size() && json_space(text[after])) ++after;
    if (after == text.size() || text[after] != ':') {
      if (close - at - 1 >= long_string) {
        std::optional<std::string> decoded = decode_string(text.substr(at + 1, close - at - 1));
        if (!decoded) return nlohmann::json::parse(text, nullptr, false);
        shortened.append(text, copied, at + 1 - copied);
        copied = close;
        long_strings.push_back({values, std::move(*decoded)});
      }
      ++values;
    }
    at = close;
  }
  if (long_strings.empty()) return nlohmann::json::parse(text, nullptr, false);
  shortened.append(text, copied);

  std::size_t value_index = 0;
  std::size_t next = 0;
  const nlohmann::json::parser_callback_t put_back =
      [&](int, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
        if (event != nlohmann::json::parse_event_t::value || !parsed.is_string()) return true;
        if (next < long_strings.size() && long_strings[next].value_index == value_index) {
          parsed = std::move(long_strings[next++].text);
        }
        ++value_index;
        return true;
      };
  return nlohmann::json::parse(shortened, put_back, false);
}

std::optional<std::uint32_t> unicode_escape(std::string_view text, std::size_t at) {
  if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u') return std::nullopt;
  std::uint32_t value = 0;
  for (std::size_t k = at + 2; k < at + 6; ++k) {
    const char c = text[k];
    const std::uint32_t digit = c >= '0' && c <= '9'   ? c - '0'
                                : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                       : 16;
    if (digit == 16) return std::nullopt;
    value = value * 16 + digit;
  }
  return value;
}

void replace_lone_surrogate_escapes(std::string& body) {
  // Quotes and backslashes are found with memchr, each search kept until it is passed: a
  // document's text is one long string with an escape on every line.
  const std::size_t size = body.size();
  const auto find = [&](char c, std::size_t from) {
    const void* hit = std::memchr(body.data() + from, c, size - from);
    return hit == nullptr ? size
                          : static_cast<std::size_t>(static_cast<const char*>(hit) - body.data());
  };
  std::size_t quote = find('"', 0);
  std::size_t backslash = find('\\', 0);
  bool in_string = false;
  std::size_t at = 0;
  while (at < size) {
    if (quote < at) quote = find('"', at);
    if (!in_string) {
      // Outside a string only a quote matters.
      in_string = quote < size;
      at = quote + 1;
      continue;
    }
    if (backslash < at) backslash = find('\\', at);
    if (quote < backslash) {
      in_string = false;
      at = quote + 1;
      continue;
    }
    if (backslash == size) return;
    at = backslash;
    const std::optional<std::uint32_t> value = unicode_escape(body, at);
    if (!value || *value < 0xD800 || *value > 0xDFFF) {
      at += 2;  // any other escape (a malformed one is the parser's to refuse)
      continue;
    }
    if (*value <= 0xDBFF) {
      const std::optional<std::uint32_t> low = unicode_escape(body, at + 6);
      if (low && *low >= 0xDC00 && *low <= 0xDFFF) {
        at += 12;
        continue;
      }
    }
    body.replace(at + 2, 4, "FFFD");  // same length: the body never moves
    at += 6;
  }
}

void MessageIdScan::Raw::keep(std::string_view more) {
  if (size < max_id) std::memcpy(bytes + size, more.data(), std::min(more.size(), max_id - size));
  size += more.size();
}

std::string_view MessageIdScan::Raw::text() const {
  return size <= max_id ? std::string_view(bytes, size) : std::string_view();
}

void MessageIdScan::keep(std::string_view bytes) {
  if (at_ == At::Key) {
    name_.keep(bytes);
  } else if (names_id_ && (at_ == At::Value || at_ == At::Scalar)) {
    id_.keep(bytes);
  }
}

void MessageIdScan::end_value() {
  if (names_id_) id_whole_ = true;
  at_ = At::Next;
}

void MessageIdScan::feed(std::string_view bytes) {
  std::size_t at = 0;
  while (at < bytes.size() && at_ != At::Done) {
    const char c = bytes[at];
    if (in_string_) {
      if (escaped_ || c == '\\') {
        escaped_ = !escaped_;
        keep(bytes.substr(at++, 1));
      } else if (c != '"') {
        // The bulk of a long text goes here, eight bytes at a time.
        const std::size_t end = string_run_end(bytes, at);
        keep(bytes.substr(at, end - at));
        at = end;
      } else {
        ++at;
        in_string_ = false;
        if (at_ == At::Key) {
          at_ = At::Colon;
        } else if (at_ == At::Value) {
          keep("\"");
          end_value();
        }
      }
      continue;
    }
    ++at;
    if (json_space(c) && at_ != At::Scalar) continue;
    switch (at_) {
      case At::Start:
        at_ = c == '{' ? At::Key : At::Done;
        break;
      case At::Key:
        // Anything but a name ends the object, or shows it is not one.
        in_string_ = c == '"';
        name_.size = 0;
        if (!in_string_) at_ = At::Done;
        break;
      case At::Colon:
        if (c != ':') {
          at_ = At::Done;
          break;
        }
        at_ = At::Value;
        names_id_ = name_.text() == "id";
        if (!names_id_ && name_.text().find('\\') != std::string_view::npos) {
          const std::optional<std::string> name = decode_string(name_.text());
          names_id_ = name && *name == "id";
        }
        // A later "id" replaces an earlier one, as in the decoded object.
        if (names_id_) {
          id_.size = 0;
          id_whole_ = false;
        }
        break;
      case At::Value:
        if (c == '{' || c == '[') {
          at_ = At::Nested;  // never an id: it stays not whole
          depth_ = 1;
          break;
        }
        in_string_ = c == '"';
        if (!in_string_) at_ = At::Scalar;
        keep(bytes.substr(at - 1, 1));
        break;
      case At::Scalar:
        if (c != ',' && c != '}' && !json_space(c)) {
          keep(bytes.substr(at - 1, 1));
          break;
        }
        end_value();
        if (c == ',') at_ = At::Key;
        if (c == '}') at_ = At::Done;
        break;
      case At::Nested:
        if (c == '"') {
          in_string_ = true;
        } else if (c == '{' || c == '[') {
          ++depth_;
        } else if ((c == '}' || c == ']') && --depth_ == 0) {
          at_ = At::Next;
        }
        break;
      case At::Next:
        at_ = c == ',' ? At::Key : At::Done;
        break;
      case At::Done:
        break;
    }
  }
}

nlohmann::json MessageIdScan::id() const {
  if (!id_whole_ || id_.text().empty()) return nullptr;
  nlohmann::json id = nlohmann::json::parse(id_.text(), nullptr, false);
  return id.is_discarded() ? nlohmann::json(nullptr) : id;
}

}  // namespace vorn
