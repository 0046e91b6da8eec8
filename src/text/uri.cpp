#include "text/uri.hpp"

#include "text/ascii.hpp"

namespace vorn {

namespace {

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The scheme's length (without ":"), or 0 when the text does not start with a scheme.
std::size_t scheme_length(std::string_view uri) {
  if (uri.empty() || !is_alpha(uri[0])) return 0;
  for (std::size_t i = 1; i < uri.size(); ++i) {
    const char c = uri[i];
    if (c == ':') return i;
    if (!is_alpha(c) && !is_digit(c) && c != '+' && c != '-' && c != '.') return 0;
  }
  // No ':' at all: "abc" is a path.
  return 0;
}

struct UriParts {
  std::string_view scheme;
  std::optional<std::string_view> authority;
  std::string_view path;
};

UriParts split_uri(std::string_view uri) {
  UriParts parts;
  const std::size_t scheme = scheme_length(uri);
  if (scheme > 0) {
    parts.scheme = uri.substr(0, scheme);
    uri.remove_prefix(scheme + 1);
  }
  uri = uri.substr(0, uri.find_first_of("?#"));
  // Only a text with a scheme has an authority: "//host/a" alone stays a path.
  if (scheme > 0 && uri.starts_with("//")) {
    uri.remove_prefix(2);
    const std::size_t slash = uri.find('/');
    parts.authority = uri.substr(0, slash);
    uri = slash == std::string_view::npos ? std::string_view() : uri.substr(slash);
  }
  parts.path = uri;
  return parts;
}

int hex_value(char c) {
  if (is_digit(c)) return c - '0';
  const char lower = ascii_lower(c);
  if (lower >= 'a' && lower <= 'f') return lower - 'a' + 10;
  return -1;
}

}  // namespace

std::string_view uri_path(std::string_view uri) { return split_uri(uri).path; }

std::string_view path_extension(std::string_view path) {
  // rfind's npos plus one wraps to 0, so a path without '/' is its own segment; "a/b.tar.gz" gives
  // "gz".
  const std::string_view segment = path.substr(path.rfind('/') + 1);
  const std::size_t dot = segment.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {};
  return segment.substr(dot + 1);
}

std::optional<std::string> file_uri_to_path(std::string_view uri) {
  const UriParts parts = split_uri(uri);
  if (!ascii_iequals(parts.scheme, "file")) return std::nullopt;
  if (parts.authority && !parts.authority->empty() && !ascii_iequals(*parts.authority, "localhost")) {
    return std::nullopt;
  }
  if (!parts.path.starts_with('/')) return std::nullopt;
  std::string path;
  path.reserve(parts.path.size());
  for (std::size_t i = 0; i < parts.path.size(); ++i) {
    const char c = parts.path[i];
    // Both hex digits must lie inside the path: a trailing "%4" or a "%zz" is kept as written.
    if (c == '%' && i + 2 < parts.path.size() && hex_value(parts.path[i + 1]) >= 0 &&
        hex_value(parts.path[i + 2]) >= 0) {
      path.push_back(static_cast<char>(hex_value(parts.path[i + 1]) * 16 + hex_value(parts.path[i + 2])));
      i += 2;
    } else {
      path.push_back(c);
    }
  }
  // No file name holds a NUL byte.
  if (path.find('\0') != std::string::npos) return std::nullopt;
  return path;
}

std::optional<std::string> path_to_file_uri(std::string_view path) {
  if (!path.starts_with('/')) return std::nullopt;
  // What a path segment may not hold as it is; "/" only separates segments here, since a file
  // name cannot contain it.
  static constexpr std::string_view escaped = " \"#<>?`{}%";
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string uri = "file://";
  uri.reserve(uri.size() + path.size());
  for (const char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    // Space and controls (up to 0x20), DEL and every byte above ASCII are encoded, and '%' is
    // encoded too, so a literal '%' never looks like an escape.
    if (byte > 0x20 && byte < 0x7F && escaped.find(c) == std::string_view::npos) {
      uri.push_back(c);
    } else {
      uri.push_back('%');
      // High nibble first: byte 0xE9 gives "%E9", a space "%20".
      uri.push_back(hex[byte >> 4]);
      uri.push_back(hex[byte & 0xF]);
    }
  }
  return uri;
}

}  // namespace vorn
