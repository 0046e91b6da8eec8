// Document kinds and the snapshot an analysis gives.
#include <gtest/gtest.h>

#include "analysis/analysis.hpp"

namespace vorn {
namespace {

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

TEST(Analyze, SourceDocumentsGiveASnapshotOthersNothing) {
  const std::string broken = "module M {\n  instances {\n    r1: \n  }\n}\n";
  Analysis source = analyze("file:///p/x.vorn", broken);
  ASSERT_NE(source.state, nullptr);
  EXPECT_EQ(source.state->text, broken);
  EXPECT_EQ(source.state->lines.text.data(), source.state->text.data());
  ASSERT_EQ(source.findings.size(), 1U);
  EXPECT_EQ(source.findings[0].code, "E001");

  for (std::string_view uri : {"file:///p/x.vstyle", "file:///p/notes.txt"}) {
    Analysis other = analyze(uri, "anything {");
    EXPECT_EQ(other.state, nullptr) << uri;
    EXPECT_TRUE(other.findings.empty()) << uri;
  }
}

}  // namespace
}  // namespace vorn
