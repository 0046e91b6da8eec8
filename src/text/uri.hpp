// Document URIs: the path component as written, file URIs to local paths and back.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vorn {

// The path component of a URI exactly as written (percent-escapes kept, no query or fragment).
// A text without a scheme is taken as a path.
std::string_view uri_path(std::string_view uri);

// The text after the last "." of the last segment of `path`; empty when that segment has no ".",
// begins with its only ".", or is "..".
std::string_view path_extension(std::string_view path);

// Only "file" URIs whose host is empty or "localhost" name a local path; the path is
// percent-decoded to bytes.
std::optional<std::string> file_uri_to_path(std::string_view uri);

// Only absolute paths become URIs. Within each segment, controls, DEL, bytes above ASCII, space
// and '"', "#", "<", ">", "?", "`", "{", "}", "%" are percent-encoded; every other byte is kept.
std::optional<std::string> path_to_file_uri(std::string_view path);

}  // namespace vorn
