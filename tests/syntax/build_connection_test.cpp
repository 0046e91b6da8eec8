// Connection statements, read from real module text and from hand-built nodes for the shapes the
// grammar never produces.
#include "hand_tree.hpp"
#include "parse_support.hpp"
#include "syntax/build_connection.hpp"
#include "syntax/parse_source.hpp"

#include <gtest/gtest.h>

#include <string>

namespace vorn {
namespace {

using test::hand_tree;

// The module text around one connections block body; the body starts at offset 25, line 3.
std::string in_module(std::string_view body) {
  return "module M {\nconnections {\n" + std::string(body) + "\n}\n}\n";
}
constexpr std::uint64_t kBodyStart = 25;

// The connections of the only module in `text`; fails the test on any diagnostic.
std::vector<Connection> connections_of(const std::string& text) {
  return test::module_of(text).connections;
}

Span body_span(std::uint64_t from, std::uint64_t to) {
  return Span{kBodyStart + from, kBodyStart + to, 3, static_cast<std::uint32_t>(from + 1)};
}

TEST(BuildConnection, EndpointKinds) {
  struct Case {
    std::string_view first;  // joined to "x" by "->"
    ConnectionEndpoint expected;
  } cases[] = {
      {"U1.A", InstancePinRef{"U1", "A", body_span(0, 4)}},
      {"U1.D[7]", ArrayPinRef{"U1", "D", 7, body_span(0, 7)}},
      {"U1.D[4294967295]", ArrayPinRef{"U1", "D", 4294967295u, body_span(0, 16)}},
      {"U1.D[4294967296]", ArrayPinRef{"U1", "D", 0, body_span(0, 16)}},  // overflow reads as 0
      {"[R1, R2,R3].VCC", BulkEndpoint{{"R1", "R2", "R3"}, "VCC", body_span(0, 15)}},
      {"U1.D[3:0]", BusEndpoint{"U1", "D", 3, 0, body_span(0, 9)}},  // as written, not ordered
      {"U1.D[0:4294967295]", BusEndpoint{"U1", "D", 0, 4294967295u, body_span(0, 18)}},
      {"U1.D[1:4294967296]", BusEndpoint{"U1", "D", 0, 0, body_span(0, 18)}},
      {"U1.D[99999999999:2]", BusEndpoint{"U1", "D", 0, 0, body_span(0, 19)}},
      {"GND", BareName{"GND", body_span(0, 3)}},
  };
  for (const Case& c : cases) {
    std::string body = std::string(c.first) + " -> x";
    std::vector<Connection> connections = connections_of(in_module(body));
    ASSERT_EQ(connections.size(), 1u) << c.first;
    ASSERT_EQ(connections[0].endpoints.size(), 2u) << c.first;
    EXPECT_EQ(connections[0].endpoints[0], c.expected) << c.first;
    std::uint64_t x = c.first.size() + 4;
    EXPECT_EQ(connections[0].endpoints[1], ConnectionEndpoint(BareName{"x", body_span(x, x + 1)})) << c.first;
    EXPECT_EQ(connections[0].span, body_span(0, body.size())) << c.first;
  }
}

TEST(BuildConnection, ChainsViaAndNote) {
  std::vector<Connection> connections = connections_of(in_module(
      "a -> U1.A -> b\n"
      "a == b == c note: \"  bus link \"\n"
      "a -> b via: (10, -20), (30, 40) note: \"\"\n"
      "a -> b via: (2147483648, 1), (-2147483648, 2147483647), (0, -2147483649)\n"));
  ASSERT_EQ(connections.size(), 4u);

  EXPECT_EQ(connections[0].endpoints.size(), 3u);
  EXPECT_FALSE(connections[0].is_equality);
  EXPECT_TRUE(connections[0].via.empty());
  EXPECT_EQ(connections[0].note, std::nullopt);

  EXPECT_EQ(connections[1].endpoints.size(), 3u);
  EXPECT_TRUE(connections[1].is_equality);
  EXPECT_EQ(connections[1].note, std::optional<std::string>("  bus link "));  // inside the quotes stays
  EXPECT_EQ(connections[1].span.line, 4u);

  EXPECT_EQ(connections[2].via, (std::vector<ViaPoint>{{10, -20}, {30, 40}}));
  EXPECT_EQ(connections[2].note, std::optional<std::string>(""));

  // Points out of the signed 32-bit range are left out; the others keep their order.
  EXPECT_EQ(connections[3].via, (std::vector<ViaPoint>{{-2147483648, 2147483647}}));
}

TEST(BuildConnection, BundlesAndConnectionsBlocksBuildAlike) {
  // "bundles" padded to the length of "connections" so both statements sit at the same offsets.
  ParseResult a = parse_source("module M {\nconnections {\n[a, b].P -> c.Q[1:2] via: (1, 2)\n}\n}\n");
  ParseResult b = parse_source("module M {\nbundles     {\n[a, b].P -> c.Q[1:2] via: (1, 2)\n}\n}\n");
  ASSERT_EQ(a.ast.modules.size(), 1u);
  ASSERT_EQ(b.ast.modules.size(), 1u);
  EXPECT_TRUE(a.ast.modules[0].bundle_connections.empty());
  EXPECT_TRUE(b.ast.modules[0].connections.empty());
  ASSERT_EQ(a.ast.modules[0].connections.size(), 1u);
  EXPECT_EQ(a.ast.modules[0].connections, b.ast.modules[0].bundle_connections);
}

TEST(BuildConnectionHand, EmptyStatementIsE010AndOthersStay) {
  // Statements the grammar cannot produce: no chain, and a chain without endpoints. Between them
  // a good one, and a via clause of malformed points with a stray child.
  constexpr std::string_view text = "connections { x y -> z }";
  ParseTree tree = hand_tree(
      text, {{Rule::connections_block, 0, 24,
              {{Rule::connection_stmt, 14, 15, {{Rule::inline_note_prop, 14, 15, {}}}},
               {Rule::identifier, 14, 15, {}},  // not a statement: passed over
               {Rule::connection_stmt, 16, 22,
                {{Rule::connection_chain, 16, 22,
                  {{Rule::connection_endpoint, 16, 17, {{Rule::pin_ref, 16, 17, {}}}},
                   {Rule::connection_endpoint, 21, 22, {}}}},
                 {Rule::via_clause, 16, 22,
                  {{Rule::via_point, 16, 17, {{Rule::signed_integer, 16, 17, {}}}},  // one child
                   {Rule::identifier, 16, 17, {}},
                   {Rule::via_point, 16, 22,
                    {{Rule::signed_integer, 16, 17, {}}, {Rule::signed_integer, 21, 22, {}}}},  // "y", "z"
                   {Rule::via_point, 0, 0, {}}}},
                 {Rule::inline_note_prop, 16, 17, {}}}},
               {Rule::connection_stmt, 23, 24, {{Rule::connection_chain_eq, 23, 24, {}}}}}}});
  LineIndex lines = LineIndex::build(text);
  std::vector<Connection> connections;
  std::vector<SourceDiagnostic> diagnostics;
  build_connections(ParseNode(&tree, 0), lines, connections, diagnostics);

  ASSERT_EQ(connections.size(), 1u);
  // A pin_ref without a child and an endpoint without one both read as empty bare names.
  EXPECT_EQ(connections[0].endpoints,
            (std::vector<ConnectionEndpoint>{BareName{"", Span{16, 17, 1, 17}}, BareName{"", Span{21, 22, 1, 22}}}));
  EXPECT_TRUE(connections[0].via.empty());
  EXPECT_EQ(connections[0].note, std::nullopt);
  EXPECT_FALSE(connections[0].is_equality);

  ASSERT_EQ(diagnostics.size(), 2u);
  EXPECT_EQ(diagnostics[0], (SourceDiagnostic{"empty connection statement", std::string("E010"),
                                              Span{14, 15, 1, 15}, 0, FindingKind::Other}));
  EXPECT_EQ(diagnostics[1].span, (Span{23, 24, 1, 24}));
}

TEST(BuildConnectionHand, NextViaPointResumesWhereItStopped) {
  constexpr std::string_view text = "1 2 x 3 +4";
  ParseTree tree = hand_tree(
      text, {{Rule::via_clause, 0, 10,
              {{Rule::via_point, 0, 3, {{Rule::signed_integer, 0, 1, {}}, {Rule::signed_integer, 2, 3, {}}}},
               {Rule::via_point, 2, 7, {{Rule::signed_integer, 2, 3, {}}, {Rule::signed_integer, 4, 5, {}}}},
               {Rule::via_point, 6, 10,
                {{Rule::signed_integer, 6, 7, {}}, {Rule::signed_integer, 8, 10, {}}, {Rule::identifier, 4, 5, {}}}}}}});
  auto children = ParseNode(&tree, 0).children();
  ParseNode::Iterator it = children.begin();
  EXPECT_EQ(next_via_point(it, children.end()), (ViaPoint{1, 2}));
  EXPECT_EQ(next_via_point(it, children.end()), (ViaPoint{3, 4}));  // "x" skipped; "+4" reads
  EXPECT_EQ(next_via_point(it, children.end()), std::nullopt);
  EXPECT_EQ(next_via_point(it, children.end()), std::nullopt);
}

}  // namespace
}  // namespace vorn
