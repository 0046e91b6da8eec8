#include "model/net_node.hpp"

#include <cstdio>
#include <string_view>
#include <type_traits>

#include "text/utf8.hpp"

namespace vorn {
namespace {

// A text between double quotes, with backslash escapes for quotes, backslashes and control
// characters (C0, DEL and the C1 range).
void append_quoted(std::string& out, std::string_view text) {
  out += '"';
  for (std::size_t i = 0; i < text.size();) {
    const Utf8Char c = utf8_char_at(text, i);
    const std::string_view bytes = text.substr(i, c.length);
    i += c.length;
    switch (c.value) {
      case '"':
        out += "\\\"";
        continue;
      case '\\':
        out += "\\\\";
        continue;
      case '\0':
        out += "\\0";
        continue;
      case '\t':
        out += "\\t";
        continue;
      case '\r':
        out += "\\r";
        continue;
      case '\n':
        out += "\\n";
        continue;
      default:
        break;
    }
    if (c.value < 0x20 || (c.value >= 0x7f && c.value <= 0x9f)) {
      char buffer[16];
      std::snprintf(buffer, sizeof buffer, "\\u{%x}", static_cast<unsigned>(c.value));
      out += buffer;
    } else {
      out += bytes;
    }
  }
  out += '"';
}

void append_field(std::string& out, std::string_view name, std::string_view value, bool first) {
  if (!first) out += ", ";
  out += name;
  out += ": ";
  append_quoted(out, value);
}

std::size_t mix(std::size_t seed, std::size_t value) {
  return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

}  // namespace

std::string node_display(const NetNode& node) {
  return std::visit(
      [](const auto& n) -> std::string {
        using N = std::decay_t<decltype(n)>;
        if constexpr (std::is_same_v<N, NetNode::InstancePin>) {
          return n.instance_name + "." + n.pin_name;
        } else if constexpr (std::is_same_v<N, NetNode::InstanceArrayPin>) {
          return n.instance_name + "." + n.pin_name + "[" + std::to_string(n.index) + "]";
        } else if constexpr (std::is_same_v<N, NetNode::InstanceBundleSignal>) {
          return n.instance_name + "." + n.bundle_port + "." + n.signal_name;
        } else if constexpr (std::is_same_v<N, NetNode::Port>) {
          return "port:" + n.name;
        } else {
          return "net:" + n.name;
        }
      },
      node.value);
}

std::string node_debug(const NetNode& node) {
  std::string out;
  std::visit(
      [&out](const auto& n) {
        using N = std::decay_t<decltype(n)>;
        if constexpr (std::is_same_v<N, NetNode::InstancePin>) {
          out += "InstancePin { ";
          append_field(out, "instance_name", n.instance_name, true);
          append_field(out, "pin_name", n.pin_name, false);
          out += " }";
        } else if constexpr (std::is_same_v<N, NetNode::InstanceArrayPin>) {
          out += "InstanceArrayPin { ";
          append_field(out, "instance_name", n.instance_name, true);
          append_field(out, "pin_name", n.pin_name, false);
          out += ", index: ";
          out += std::to_string(n.index);
          out += " }";
        } else if constexpr (std::is_same_v<N, NetNode::InstanceBundleSignal>) {
          out += "InstanceBundleSignal { ";
          append_field(out, "instance_name", n.instance_name, true);
          append_field(out, "bundle_port", n.bundle_port, false);
          append_field(out, "signal_name", n.signal_name, false);
          out += " }";
        } else {
          out += std::is_same_v<N, NetNode::Port> ? "Port(" : "Net(";
          append_quoted(out, n.name);
          out += ')';
        }
      },
      node.value);
  return out;
}

std::size_t node_hash(const NetNode& node) {
  const std::hash<std::string_view> text_hash;
  std::size_t seed = node.value.index();
  std::visit(
      [&](const auto& n) {
        using N = std::decay_t<decltype(n)>;
        if constexpr (std::is_same_v<N, NetNode::InstancePin>) {
          seed = mix(mix(seed, text_hash(n.instance_name)), text_hash(n.pin_name));
        } else if constexpr (std::is_same_v<N, NetNode::InstanceArrayPin>) {
          seed = mix(mix(mix(seed, text_hash(n.instance_name)), text_hash(n.pin_name)), n.index);
        } else if constexpr (std::is_same_v<N, NetNode::InstanceBundleSignal>) {
          seed = mix(mix(mix(seed, text_hash(n.instance_name)), text_hash(n.bundle_port)),
                     text_hash(n.signal_name));
        } else {
          seed = mix(seed, text_hash(n.name));
        }
      },
      node.value);
  return seed;
}

}  // namespace vorn
