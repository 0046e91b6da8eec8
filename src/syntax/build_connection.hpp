// Connection statements from the `connections` and `bundles` blocks of a module.
#pragma once

#include <optional>
#include <vector>

#include "grammar/grammar.hpp"
#include "syntax/ast.hpp"
#include "syntax/diagnostic.hpp"
#include "syntax/span.hpp"

namespace vorn {

// Appends one Connection per `connection_stmt` child of a `connections_block` or `bundles_block`
// to `connections`; a statement without endpoints is dropped and reported as "E010" instead.
void build_connections(ParseNode block, const LineIndex& lines, std::vector<Connection>& connections,
                       std::vector<SourceDiagnostic>& diagnostics);

// One `connection_endpoint` node.
ConnectionEndpoint build_endpoint(ParseNode node, const LineIndex& lines);

// Walks `it` on towards `end` and returns the next `via_point` whose two coordinates read as
// signed 32-bit integers; every child passed, that one included, is used up. Malformed points
// are skipped silently.
std::optional<ViaPoint> next_via_point(ParseNode::Iterator& it, ParseNode::Iterator end);

}  // namespace vorn
