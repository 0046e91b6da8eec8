#include "model/net_node.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <stdexcept>
#include <string_view>
#include <type_traits>
#include <utility>

#include "text/utf8.hpp"

namespace vorn {
namespace {

// The most bytes one character escapes to: "\u{9f}".
constexpr std::size_t max_escape = 6;

// Writes the character at `i` of `text` as it appears between double quotes, with backslash
// escapes for quotes, backslashes and control characters (C0, DEL and the C1 range), and steps
// `i` past it; returns the number of bytes written.
std::size_t escape_char(std::string_view text, std::size_t& i, char* out) {
  const Utf8Char c = utf8_char_at(text, i);
  const std::string_view bytes = text.substr(i, c.length);
  i += c.length;
  auto escape = [out](char letter) {
    out[0] = '\\';
    out[1] = letter;
    return std::size_t{2};
  };
  switch (c.value) {
    case '"':
      return escape('"');
    case '\\':
      return escape('\\');
    case '\0':
      return escape('0');
    case '\t':
      return escape('t');
    case '\r':
      return escape('r');
    case '\n':
      return escape('n');
    default:
      break;
  }
  if (c.value < 0x20 || (c.value >= 0x7f && c.value <= 0x9f)) {
    char buffer[max_escape + 1];
    const int length =
        std::snprintf(buffer, sizeof buffer, "\\u{%x}", static_cast<unsigned>(c.value));
    std::copy(buffer, buffer + length, out);
    return static_cast<std::size_t>(length);
  }
  std::copy(bytes.begin(), bytes.end(), out);
  return bytes.size();
}

void append_quoted(std::string& out, std::string_view text) {
  out += '"';
  char buffer[max_escape];
  for (std::size_t i = 0; i < text.size();) out.append(buffer, escape_char(text, i, buffer));
  out += '"';
}

void append_field(std::string& out, std::string_view name, std::string_view value, bool first) {
  if (!first) out += ", ";
  out += name;
  out += ": ";
  append_quoted(out, value);
}

// The bytes append_quoted writes for a text after its opening quote, closing quote included,
// produced one character's escape at a time.
class QuotedBytes {
 public:
  explicit QuotedBytes(std::string_view text) : text_(text) {}

  // Whether the next byte starts a character's escape (or is the closing quote).
  bool at_character() const { return next_ == count_; }
  std::size_t offset() const { return offset_; }
  std::string_view text() const { return text_; }
  void skip_to(std::size_t offset) { offset_ = offset; }

  // The next byte; the closing quote when the text is done.
  unsigned char next() {
    if (next_ == count_) {
      next_ = 0;
      if (offset_ == text_.size()) {
        count_ = 1;
        bytes_[0] = '"';
      } else {
        count_ = escape_char(text_, offset_, bytes_.data());
      }
    }
    return static_cast<unsigned char>(bytes_[next_++]);
  }
  bool done() const { return offset_ == text_.size() && at_character(); }

 private:
  std::string_view text_;
  std::size_t offset_ = 0;
  std::array<char, max_escape> bytes_{};
  std::size_t count_ = 0;
  std::size_t next_ = 0;
};

// The order of two texts as append_quoted writes them, closing quotes included. Escaped bytes are
// never a quote outside an escape, so when one text's closing quote meets a byte of the other,
// that byte decides, as it does in the whole debug texts.
std::strong_ordering compare_quoted(const SharedText& a, const SharedText& b) {
  if (a.shares_block_with(b)) return std::strong_ordering::equal;
  QuotedBytes x(a.view());
  QuotedBytes y(b.view());
  while (true) {
    if (x.at_character() && y.at_character() && x.offset() == y.offset()) {
      // Equal characters escape alike: pass over them without escaping.
      std::size_t i = x.offset();
      while (i < x.text().size() && i < y.text().size()) {
        const std::size_t length = utf8_char_at(x.text(), i).length;
        if (utf8_char_at(y.text(), i).length != length ||
            x.text().substr(i, length) != y.text().substr(i, length)) {
          break;
        }
        i += length;
      }
      x.skip_to(i);
      y.skip_to(i);
    }
    const bool x_closes = x.done();
    const bool y_closes = y.done();
    const unsigned char cx = x.next();
    const unsigned char cy = y.next();
    if (x_closes && y_closes) return std::strong_ordering::equal;
    if (cx != cy) return cx <=> cy;
  }
}

std::strong_ordering compare_fields(
    std::initializer_list<std::pair<const SharedText*, const SharedText*>> fields) {
  for (const auto& [a, b] : fields) {
    if (const auto order = compare_quoted(*a, *b); order != 0) return order;
  }
  return std::strong_ordering::equal;
}

// What node_debug writes before a node's first field. Those of two alternatives differ before
// either ends, so they alone order nodes of different alternatives.
std::string_view debug_head(const NetNode& node) {
  static constexpr std::string_view heads[] = {"InstancePin { ", "InstanceArrayPin { ",
                                               "InstanceBundleSignal { ", "Port(", "Net("};
  static_assert(std::size(heads) == std::variant_size_v<decltype(NetNode::value)>);
  return heads[node.value.index()];
}

std::size_t mix(std::size_t seed, std::size_t value) {
  return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

}  // namespace

NodeList::NodeList(std::vector<NetNode> nodes) {
  if (nodes.size() == 1) {
    nodes_ = std::move(nodes.front());
  } else {
    nodes_ = std::move(nodes);
  }
}

NodeList::NodeList(std::initializer_list<NetNode> nodes) {
  if (nodes.size() == 1) {
    nodes_ = *nodes.begin();
  } else {
    nodes_ = Many(nodes);
  }
}

void NodeList::push_back(NetNode node) {
  if (one()) {
    Many many;
    many.reserve(2);
    many.push_back(std::move(std::get<NetNode>(nodes_)));
    many.push_back(std::move(node));
    nodes_ = std::move(many);
  } else if (std::get<Many>(nodes_).empty()) {
    nodes_ = std::move(node);
  } else {
    std::get<Many>(nodes_).push_back(std::move(node));
  }
}

const NetNode& NodeList::at(std::size_t index) const {
  if (index >= size()) throw std::out_of_range("NodeList::at");
  return begin()[index];
}

bool operator==(const NodeList& a, const NodeList& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

std::string node_display(const NetNode& node) {
  return std::visit(
      [](const auto& n) -> std::string {
        using N = std::decay_t<decltype(n)>;
        std::string out;
        auto add = [&out](std::string_view piece) { out += piece; };
        if constexpr (std::is_same_v<N, NetNode::InstancePin>) {
          add(n.instance_name), add("."), add(n.pin_name);
        } else if constexpr (std::is_same_v<N, NetNode::InstanceArrayPin>) {
          add(n.instance_name), add("."), add(n.pin_name), add("["), add(std::to_string(n.index)),
              add("]");
        } else if constexpr (std::is_same_v<N, NetNode::InstanceBundleSignal>) {
          add(n.instance_name), add("."), add(n.bundle_port), add("."), add(n.signal_name);
        } else if constexpr (std::is_same_v<N, NetNode::Port>) {
          add("port:"), add(n.name);
        } else {
          add("net:"), add(n.name);
        }
        return out;
      },
      node.value);
}

std::string node_debug(const NetNode& node) {
  std::string out(debug_head(node));
  std::visit(
      [&out](const auto& n) {
        using N = std::decay_t<decltype(n)>;
        if constexpr (std::is_same_v<N, NetNode::InstancePin>) {
          append_field(out, "instance_name", n.instance_name, true);
          append_field(out, "pin_name", n.pin_name, false);
          out += " }";
        } else if constexpr (std::is_same_v<N, NetNode::InstanceArrayPin>) {
          append_field(out, "instance_name", n.instance_name, true);
          append_field(out, "pin_name", n.pin_name, false);
          out += ", index: ";
          out += std::to_string(n.index);
          out += " }";
        } else if constexpr (std::is_same_v<N, NetNode::InstanceBundleSignal>) {
          append_field(out, "instance_name", n.instance_name, true);
          append_field(out, "bundle_port", n.bundle_port, false);
          append_field(out, "signal_name", n.signal_name, false);
          out += " }";
        } else {
          append_quoted(out, n.name);
          out += ')';
        }
      },
      node.value);
  return out;
}

std::strong_ordering compare_node_debug(const NetNode& a, const NetNode& b) {
  if (a.value.index() != b.value.index()) return debug_head(a) <=> debug_head(b);
  // Same alternative: the same words between the fields, so the fields decide in turn.
  return std::visit(
      [&b](const auto& x) {
        using N = std::decay_t<decltype(x)>;
        const N& y = std::get<N>(b.value);
        if constexpr (std::is_same_v<N, NetNode::InstancePin>) {
          return compare_fields({{&x.instance_name, &y.instance_name}, {&x.pin_name, &y.pin_name}});
        } else if constexpr (std::is_same_v<N, NetNode::InstanceArrayPin>) {
          const auto order =
              compare_fields({{&x.instance_name, &y.instance_name}, {&x.pin_name, &y.pin_name}});
          if (order != 0) return order;
          // Decimal texts followed by " }": a shorter one that begins the other comes first.
          char left[16];
          char right[16];
          const std::string_view l(left, std::to_chars(left, left + 16, x.index).ptr - left);
          const std::string_view r(right, std::to_chars(right, right + 16, y.index).ptr - right);
          return l <=> r;
        } else if constexpr (std::is_same_v<N, NetNode::InstanceBundleSignal>) {
          return compare_fields({{&x.instance_name, &y.instance_name},
                                 {&x.bundle_port, &y.bundle_port},
                                 {&x.signal_name, &y.signal_name}});
        } else {
          return compare_quoted(x.name, y.name);
        }
      },
      a.value);
}

std::size_t node_hash(const NetNode& node) {
  std::size_t seed = node.value.index();
  std::visit(
      [&](const auto& n) {
        using N = std::decay_t<decltype(n)>;
        if constexpr (std::is_same_v<N, NetNode::InstancePin>) {
          seed = mix(mix(seed, n.instance_name.hash()), n.pin_name.hash());
        } else if constexpr (std::is_same_v<N, NetNode::InstanceArrayPin>) {
          seed = mix(mix(mix(seed, n.instance_name.hash()), n.pin_name.hash()), n.index);
        } else if constexpr (std::is_same_v<N, NetNode::InstanceBundleSignal>) {
          seed = mix(mix(mix(seed, n.instance_name.hash()), n.bundle_port.hash()),
                     n.signal_name.hash());
        } else {
          seed = mix(seed, n.name.hash());
        }
      },
      node.value);
  return seed;
}

}  // namespace vorn
