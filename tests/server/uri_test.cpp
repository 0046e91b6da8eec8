// Document URIs: kinds by extension and conversion between file URIs and paths.
#include <gtest/gtest.h>

#include "server/uri.hpp"

namespace vorn {
namespace {

// The kind depends on the extension of the last path segment, compared without regard to case,
// after the query and fragment are cut off. Other schemes are classified the same way. An escaped
// dot is not decoded, a name that is only ".vorn" counts as Other, and a URI with a host but no
// path counts as Other.
TEST(DocumentKind, ByExtensionOfThePath) {
  const struct {
    std::string_view uri;
    DocumentKind kind;
  } cases[] = {
      {"file:///p/x.vorn", DocumentKind::Source},
      {"file:///p/x.VORN", DocumentKind::Source},
      {"file:///p/x.Vlib", DocumentKind::Source},
      {"file:///p/x.vstyle", DocumentKind::Stylesheet},
      {"file:///p/x.VSTYLE", DocumentKind::Stylesheet},
      {"file:///p/notes.txt", DocumentKind::Other},
      {"file:///p/Makefile", DocumentKind::Other},
      {"file:///p/.vorn", DocumentKind::Other},
      {"file:///p/..vorn", DocumentKind::Source},
      {"file:///p.vorn/x", DocumentKind::Other},
      {"file:///p/x.vorn?query.txt#frag.txt", DocumentKind::Source},
      {"file:///p/x.txt?q=a.vorn", DocumentKind::Other},
      {"untitled:Untitled-1.vorn", DocumentKind::Source},
      {"https://example.com/lib/x.vlib", DocumentKind::Source},
      {"file://host.vorn", DocumentKind::Other},
      {"file:///p/x%2Evorn", DocumentKind::Other},
      {"", DocumentKind::Other},
  };
  for (const auto& c : cases) EXPECT_EQ(document_kind(c.uri), c.kind) << c.uri;
}

// Only an empty authority or localhost (in any case) gives a path. Escapes are decoded, including
// %2F into a slash and %FF into a raw byte. Malformed escapes are kept as written, and %00 refuses
// the whole URI.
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

// Space, #, ? and % are escaped, relative and empty paths give no URI, and raw and multibyte bytes
// survive a round trip through file_uri_to_path.
TEST(PathToFileUri, OnlyAbsolutePathsAndRoundTrips) {
  EXPECT_EQ(path_to_file_uri("relative/a.vorn"), std::nullopt);
  EXPECT_EQ(path_to_file_uri(""), std::nullopt);
  EXPECT_EQ(path_to_file_uri("/a b/c#?%.vorn"), "file:///a%20b/c%23%3F%25.vorn");
  for (const std::string path : {"/home/u/lib.vlib", "/a b/\xC3\xA9/x%y.vorn", "/raw\xFF/x"}) {
    const auto uri = path_to_file_uri(path);
    ASSERT_TRUE(uri.has_value()) << path;
    EXPECT_EQ(file_uri_to_path(*uri), path);
  }
}

}  // namespace
}  // namespace vorn
