/*
 * Resolves the word under the cursor to a place to open, or to a status, trying in turn. First
 * come block and flow-node instance names, which give an info status. Next, a `use` path under the
 * cursor opens its resolved file. Then come the document's own definitions, followed by
 * definitions imported under that name. A word used only as an instance or port type gives an
 * unresolved warning, and anything else gives an empty outcome.
 */
#include "analysis/definition.hpp"

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "text/uri.hpp"

namespace vorn {

namespace {

// Searches every module; the first matching block, then flow node, of the first module that has
// one wins.
std::optional<DrillDownStatus> primitive_status(const StoredAst& ast, const std::string& word) {
  for (const StoredModuleDef& module : ast.modules) {
    for (const BlockInstance& block : module.block_instances) {
      if (block.name == word) {
        return DrillDownStatus{DrillDownLevel::Info,
                               "No implementation to drill down into (block primitive)", block.span};
      }
    }
    for (const FlowNodeInstance& node : module.flow_nodes) {
      if (node.name == word) {
        return DrillDownStatus{DrillDownLevel::Info,
                               "No implementation to drill down into (flow_node primitive)",
                               node.span};
      }
    }
  }
  return std::nullopt;
}

// The file of the `use` path under the cursor, when it was found and has a URI.
std::optional<DefinitionLocation> use_target(const DocumentState& state, std::uint64_t offset) {
  // The path span is half-open, so an offset equal to its end is outside.
  const auto use = std::find_if(state.ast.uses.begin(), state.ast.uses.end(), [&](const UseStmt& u) {
    return u.path_span.start <= offset && offset < u.path_span.end;
  });
  if (use == state.ast.uses.end()) return std::nullopt;
  // A `use` with a file path matches a resolved use of exactly one segment equal to it; any other
  // `use` must match the whole segment list.
  const auto same_segments = [&](const ResolvedUse& resolved) {
    if (use->file_path) return resolved.segments.size() == 1 && resolved.segments[0] == *use->file_path;
    return resolved.segments == use->path;
  };
  const auto resolved =
      std::find_if(state.resolved_uses.begin(), state.resolved_uses.end(), same_segments);
  if (resolved == state.resolved_uses.end()) return std::nullopt;
  std::optional<std::string> uri = path_to_file_uri(resolved->file_path.native());
  // Without a URI the search goes on to the word lookups rather than failing.
  if (!uri) return std::nullopt;
  // An empty span opens the file at its start.
  return DefinitionLocation{std::move(*uri), Span{}, {}};
}

// The span of the document's own definition named `word`: parts, symbols, modules with their
// nets, bundles, in that order.
std::optional<Span> local_definition(const StoredAst& ast, const std::string& word) {
  for (const PartDef& part : ast.parts) {
    if (part.name == word) return part.span;
  }
  for (const SymbolDef& symbol : ast.symbols) {
    if (symbol.name == word) return symbol.span;
  }
  for (const StoredModuleDef& module : ast.modules) {
    if (module.name == word) return module.span;
    for (const NetDef& net : module.nets) {
      if (net.name == word) return net.span;
    }
  }
  for (const BundleDef& bundle : ast.bundles) {
    if (bundle.name == word) return bundle.span;
  }
  return std::nullopt;
}

bool is_used_as_type(const StoredAst& ast, const std::string& word) {
  return std::any_of(ast.modules.begin(), ast.modules.end(), [&](const StoredModuleDef& module) {
    return std::any_of(module.instances.begin(), module.instances.end(),
                       [&](const StoredInstanceDef& instance) { return instance.type_name == word; }) ||
           std::any_of(module.ports.begin(), module.ports.end(),
                       [&](const PortDef& port) { return port.port_type == word; });
  });
}

}  // namespace

DefinitionOutcome find_definition(const DocumentState& state, Cursor cursor) {
  const std::optional<std::string> word = word_at_cursor(state.lines, cursor);
  // No word under the cursor gives an empty outcome, even on a `use` path.
  if (!word) return {};

  // Checked before the `use` path, so a word equal to a primitive instance name gets the status
  // even inside a path.
  if (std::optional<DrillDownStatus> status = primitive_status(state.ast, *word)) {
    return std::move(*status);
  }
  if (std::optional<DefinitionLocation> target = use_target(state, cursor.offset)) {
    return std::move(*target);
  }
  if (const std::optional<Span> span = local_definition(state.ast, *word)) {
    // No URI means the current document, whose text is passed along with the span.
    return DefinitionLocation{std::nullopt, *span, state.text};
  }
  const auto imported =
      std::find_if(state.imported_definitions.begin(), state.imported_definitions.end(),
                   [&](const ImportedDefinition& definition) { return definition.name == *word; });
  if (imported != state.imported_definitions.end()) {
    if (std::optional<std::string> file_uri = path_to_file_uri(imported->file_path.native())) {
      // An imported definition without stored text gets an empty view.
      const std::string_view file_text =
          imported->file_text != nullptr ? std::string_view(*imported->file_text) : std::string_view();
      return DefinitionLocation{std::move(*file_uri), imported->span, file_text};
    }
  }
  // Reached also when an imported definition's path gives no URI; the warning has no span.
  if (is_used_as_type(state.ast, *word)) {
    return DrillDownStatus{DrillDownLevel::Warning,
                           "Unresolved reference `" + *word + "` \u2014 no target to open",
                           std::nullopt};
  }
  return {};
}

}  // namespace vorn
