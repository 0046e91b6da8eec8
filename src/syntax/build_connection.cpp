/*
 * Builds `Connection` records from a module's connection block. `build_connections` counts the
 * `connection_stmt` children to size the output, then hands each one to `build_statement`. That
 * function collects endpoints from every chain through `build_endpoint`, which dispatches on the
 * first child to the bulk, bus or pin-reference builders. It also reads via points through
 * `next_via_point` and takes the note from `inline_note_prop`. A statement that ends up with no
 * endpoints becomes an `E010` diagnostic instead of a record. Numbers that fail to parse become 0
 * or are skipped, and none of them is reported.
 */
#include "syntax/build_connection.hpp"

#include <cstddef>
#include <cstdint>
#include <utility>

#include "syntax/build_expr.hpp"
#include "syntax/node_text.hpp"
#include "text/numbers.hpp"
#include "text/quote.hpp"
#include "text/vector_append.hpp"

namespace vorn {

namespace {

// Sets `instance` and `pin` from the `instance_name` and `pin_name` children (the last one of
// each wins) and hands every other child to `other`.
template <typename Other>
void read_pin_parts(ParseNode node, std::string& instance, std::string& pin, Other&& other) {
  for (ParseNode child : node.children()) {
    if (child.rule() == Rule::instance_name) {
      // With repeated `instance_name` or `pin_name` children, each later one overwrites the
      // earlier value.
      instance = first_child_text(child);
    } else if (child.rule() == Rule::pin_name) {
      pin = first_child_text(child);
    } else {
      other(child);
    }
  }
}

ConnectionEndpoint build_bulk(ParseNode node, const LineIndex& lines) {
  BulkEndpoint bulk;
  bulk.span = span_of(node, lines);
  for (ParseNode child : node.children()) {
    if (child.rule() == Rule::instance_name) {
      bulk.instances.emplace_back(first_child_text(child));
    } else if (child.rule() == Rule::pin_name) {
      bulk.pin = first_child_text(child);
    }
  }
  return bulk;
}

ConnectionEndpoint build_bus(ParseNode node, const LineIndex& lines) {
  BusEndpoint bus;
  bus.span = span_of(node, lines);
  // Only the first two integers that parse are kept; for `u.d[7:0]`, start is 7 and end is 0, with
  // no reordering.
  std::uint32_t indices[2] = {0, 0};
  std::size_t count = 0;
  read_pin_parts(node, bus.instance, bus.pin, [&](ParseNode child) {
    if (child.rule() != Rule::integer) return;
    if (auto index = parse_u32(child.text())) {
      // `count` keeps rising past 2 so that a third integer is still counted, but its value is
      // discarded.
      if (count < 2) indices[count] = *index;
      ++count;
    }
  });
  // With fewer than two parsed integers, both start and end stay 0 rather than only one of them
  // being set.
  if (count >= 2) {
    bus.start = indices[0];
    bus.end = indices[1];
  }
  return bus;
}

ConnectionEndpoint build_pin_ref(ParseNode node, const LineIndex& lines) {
  auto children = node.children();
  // An empty node still produces an endpoint, a `BareName` with an empty name, so the chain keeps
  // its length.
  if (children.empty()) return BareName{{}, span_of(node, lines)};
  ParseNode first = *children.begin();
  switch (first.rule()) {
    case Rule::instance_pin_ref: {
      InstancePinRef ref;
      ref.span = span_of(first, lines);
      read_pin_parts(first, ref.instance, ref.pin, [](ParseNode) {});
      return ref;
    }
    case Rule::array_pin_ref: {
      ArrayPinRef ref;
      ref.span = span_of(first, lines);
      read_pin_parts(first, ref.instance, ref.pin, [&](ParseNode child) {
        // An index that fails to parse as `u32` becomes 0.
        if (child.rule() == Rule::integer) ref.index = parse_u32(child.text()).value_or(0);
      });
      return ref;
    }
    default:
      // A bare name; so is any other shape, which keeps every endpoint in the chain.
      return BareName{std::string(first_child_text(first)), span_of(first, lines)};
  }
}

Connection build_statement(ParseNode node, const LineIndex& lines) {
  Connection connection;
  connection.span = span_of(node, lines);
  for (ParseNode child : node.children()) {
    switch (child.rule()) {
      case Rule::connection_chain:
      case Rule::connection_chain_eq:
        // The reservation is made only for the first chain; endpoints from any later chain are
        // appended and may reallocate.
        if (connection.endpoints.empty()) {
          // Counted first: one allocation per statement instead of one per growth.
          std::size_t count = 0;
          for (ParseNode endpoint : child.children()) count += endpoint.rule() == Rule::connection_endpoint ? 1 : 0;
          connection.endpoints.reserve(count);
        }
        for (ParseNode endpoint : child.children()) {
          if (endpoint.rule() == Rule::connection_endpoint) {
            connection.endpoints.push_back(build_endpoint(endpoint, lines));
          }
        }
        // One `==` chain marks the whole statement as an equality, and nothing resets the flag
        // afterwards.
        if (child.rule() == Rule::connection_chain_eq) connection.is_equality = true;
        break;
      case Rule::via_clause: {
        // A later via clause replaces the points of an earlier one instead of adding to them.
        connection.via.clear();
        auto points = child.children();
        ParseNode::Iterator it = points.begin();
        while (auto point = next_via_point(it, points.end())) connection.via.push_back(*point);
        break;
      }
      case Rule::inline_note_prop: {
        auto note = child.children();
        // Only the first child's text is trimmed and unquoted; a later note property overwrites
        // this one.
        if (!note.empty()) connection.note = std::string(trim_unquote((*note.begin()).text()));
        break;
      }
      default:
        break;
    }
  }
  return connection;
}

}  // namespace

// Consumes nodes from `it` until it finds a `via_point` whose first two children both parse as
// `i32`, then leaves `it` just past that node so repeated calls walk the whole list. Points with a
// missing or unparseable coordinate are skipped. For example, given the children (1,2), (x,3),
// (4,5), successive calls return (1,2), then (4,5), then nullopt.
std::optional<ViaPoint> next_via_point(ParseNode::Iterator& it, ParseNode::Iterator end) {
  while (it != end) {
    ParseNode node = *it;
    ++it;
    if (node.rule() != Rule::via_point) continue;
    auto children = node.children();
    auto child = children.begin();
    if (child == children.end()) continue;
    std::optional<std::int32_t> x = parse_i32((*child).text());
    if (++child == children.end()) continue;
    std::optional<std::int32_t> y = parse_i32((*child).text());
    if (x && y) return ViaPoint{*x, *y};
  }
  return std::nullopt;
}

ConnectionEndpoint build_endpoint(ParseNode node, const LineIndex& lines) {
  auto children = node.children();
  if (children.empty()) return BareName{{}, span_of(node, lines)};
  ParseNode first = *children.begin();
  switch (first.rule()) {
    // Only bulk and bus endpoints are handled here; every other shape goes to `build_pin_ref`,
    // which reads that child's own first child.
    case Rule::bulk_endpoint:
      return build_bulk(first, lines);
    case Rule::bus_endpoint:
      return build_bus(first, lines);
    default:
      return build_pin_ref(first, lines);
  }
}

void build_connections(ParseNode block, const LineIndex& lines, std::vector<Connection>& connections,
                       std::vector<SourceDiagnostic>& diagnostics) {
  std::size_t statement_count = 0;
  for (ParseNode child : block.children()) statement_count += child.rule() == Rule::connection_stmt ? 1 : 0;
  // Statements are counted first so that room is made once for the whole block, and `connections`
  // is only appended to, so records from earlier blocks stay in front.
  reserve_more(connections, statement_count);
  for (ParseNode child : block.children()) {
    if (child.rule() != Rule::connection_stmt) continue;
    Connection connection = build_statement(child, lines);
    // An empty statement is reported and left out, so `connections` never holds a record with no
    // endpoints.
    if (connection.endpoints.empty()) {
      diagnostics.push_back(diagnostic_error("empty connection statement", connection.span, "E010"));
    } else {
      connections.push_back(std::move(connection));
    }
  }
}

}  // namespace vorn
