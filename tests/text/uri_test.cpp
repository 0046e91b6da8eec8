// Document URIs: conversion between file URIs and paths.
#include <gtest/gtest.h>

#include "text/uri.hpp"

namespace vorn {
namespace {

// Only local file URIs yield a path. A host other than empty or "localhost" (in any case), another
// scheme, a relative path or an escaped NUL byte gives nullopt. Query and fragment are dropped,
// and a malformed escape such as "%zz" stays as written.
TEST(FileUriToPath, OnlyLocalFileUris) {
  const struct {
    std::string_view uri;
    std::optional<std::string> path;
  } cases[] = {
      {"file:///home/u/a.vorn", "/home/u/a.vorn"},
      {"file://localhost/home/a.vorn", "/home/a.vorn"},
      {"FILE://LocalHost/a", "/a"},
      {"file:///a%20b/%C3%A9.vorn", "/a b/\xC3\xA9.vorn"},
      {"file:///a%2Fb", "/a/b"},
      {"file:///bad%zz%4", "/bad%zz%4"},
      {"file:///raw%FF", "/raw\xFF"},
      {"file:///x.vorn?q#f", "/x.vorn"},
      {"file:/single/slash", "/single/slash"},
      {"file://server/share/a.vorn", std::nullopt},
      {"untitled:Untitled-1.vorn", std::nullopt},
      {"https://example.com/a.vorn", std::nullopt},
      {"file:relative", std::nullopt},
      {"file:///nul%00byte", std::nullopt},
      {"/plain/path", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(file_uri_to_path(c.uri), c.path) << c.uri;
}

TEST(PathToFileUri, OnlyAbsolutePathsAndRoundTrips) {
  EXPECT_EQ(path_to_file_uri("relative/a.vorn"), std::nullopt);
  EXPECT_EQ(path_to_file_uri(""), std::nullopt);
  // "#", "?" and "%" are escaped, since read back raw they would start a fragment, a query or an
  // escape.
  EXPECT_EQ(path_to_file_uri("/a b/c#?%.vorn"), "file:///a%20b/c%23%3F%25.vorn");
  EXPECT_EQ(path_to_file_uri("/\"<>`{}\x01\x7F/\xC3\xA9"),
            "file:///%22%3C%3E%60%7B%7D%01%7F/%C3%A9");
  // Everything else a segment may hold is kept as it is.
  EXPECT_EQ(path_to_file_uri("/a-._~!$&'()*+,;=:@[]^|\\/b"), "file:///a-._~!$&'()*+,;=:@[]^|\\/b");
  // Each path, even with the raw byte 0xFF or a literal "%", must come back unchanged from
  // path_to_file_uri then file_uri_to_path. "x%y" survives because "%" is written as "%25".
  for (const std::string path : {"/home/u/lib.vlib", "/a b/\xC3\xA9/x%y.vorn", "/raw\xFF/x"}) {
    const auto uri = path_to_file_uri(path);
    ASSERT_TRUE(uri.has_value()) << path;
    EXPECT_EQ(file_uri_to_path(*uri), path);
  }
}

}  // namespace
}  // namespace vorn
