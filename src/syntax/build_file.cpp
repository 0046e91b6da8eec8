/*
 * Builds the top level of an AstFile from a file node's children. build_file walks the children
 * through build_file_item, which dispatches on rule to the header, use, part, bundle, symbol and
 * module builders. Results are appended to the AstFile's vectors in source order. Findings come
 * from use statements without a path (E002), from symbols that fail to build, and from whatever
 * build_module adds.
 */
#include "syntax/build_file.hpp"

#include "syntax/build_bundle.hpp"
#include "syntax/build_module.hpp"
#include "syntax/build_part.hpp"
#include "syntax/build_symbol.hpp"
#include "syntax/node_text.hpp"
#include "text/quote.hpp"

namespace vorn {

namespace {

// The second child of a node, when it has one.
std::optional<ParseNode> second_child(ParseNode node) {
  auto children = node.children();
  auto it = children.begin();
  // Short-circuits on the first check, so ++it only runs when a first child exists. Fewer than two
  // children gives nothing.
  if (it == children.end() || ++it == children.end()) return std::nullopt;
  return *it;
}

}  // namespace

LibraryHeader build_library_header(ParseNode node, const LineIndex& lines) {
  LibraryHeader header;
  header.span = span_of(node, lines);
  for (ParseNode field : node.children()) {
    if (field.rule() != Rule::library_field) continue;
    // The first child is the key and the second the value; a field with no value is skipped.
    std::optional<ParseNode> value = second_child(field);
    if (!value) continue;
    std::string_view key = first_child_text(field);
    // Unknown keys and values of the wrong node kind are ignored. A repeated key overwrites the
    // earlier value.
    if (value->rule() == Rule::string_literal) {
      std::string text(unquote_once(value->text()));
      if (key == "name") {
        header.name = std::move(text);
      } else if (key == "version") {
        header.version = std::move(text);
      } else if (key == "license") {
        header.license = std::move(text);
      } else if (key == "vorn_version") {
        header.vorn_version = std::move(text);
      }
    } else if (value->rule() == Rule::library_string_array && key == "authors") {
      // A repeated authors field replaces the list rather than extending it, and non-string
      // elements are skipped.
      header.authors.clear();
      for (ParseNode author : value->children()) {
        if (author.rule() == Rule::string_literal) header.authors.emplace_back(unquote_once(author.text()));
      }
    }
  }
  return header;
}

std::optional<UseStmt> build_use_stmt(ParseNode node, const LineIndex& lines,
                                      std::vector<SourceDiagnostic>& diagnostics) {
  Span span = span_of(node, lines);
  auto children = node.children();
  if (children.empty()) {
    diagnostics.push_back(diagnostic_error("missing use path", span, "E002"));
    return std::nullopt;
  }
  UseStmt use;
  use.span = span;
  ParseNode path = *children.begin();
  // String-path form: file_path comes from the first use_string_inner and stays empty without one.
  // The path span is the whole statement's span.
  if (path.rule() == Rule::use_string_path) {
    std::string_view file_path;
    for (ParseNode inner : path.children()) {
      if (inner.rule() == Rule::use_string_inner) {
        file_path = inner.text();
        break;
      }
    }
    use.file_path = std::string(file_path);
    use.path_span = span;
    return use;
  }

  // Starts at the path node's span, then its end follows the last segment, so an import list after
  // the segments falls outside it.
  use.path_span = span_of(path, lines);
  for (ParseNode child : path.children()) {
    if (child.rule() == Rule::use_segment) {
      use.path.emplace_back(first_child_text(child));
      use.path_span.end = child.end();
    } else if (child.rule() == Rule::use_import_list) {
      for (ParseNode name : child.children()) {
        if (name.rule() == Rule::identifier) use.names.emplace_back(name.text());
      }
    }
  }
  // Without an import list the last segment is what gets imported: segments a, b, c give path [a,
  // b] and names [c].
  if (use.names.empty() && !use.path.empty()) {
    use.names.push_back(std::move(use.path.back()));
    use.path.pop_back();
  }
  return use;
}

void build_file(ParseNode::Range children, const LineIndex& lines, AstFile& ast,
                std::vector<SourceDiagnostic>& diagnostics) {
  for (ParseNode child : children) build_file_item(child, lines, ast, diagnostics);
}

void build_file_item(ParseNode child, const LineIndex& lines, AstFile& ast,
                     std::vector<SourceDiagnostic>& diagnostics) {
  switch (child.rule()) {
    case Rule::library_header:
      // Only the first library header counts; later ones are ignored without a finding.
      if (!ast.library) ast.library = build_library_header(child, lines);
      break;
    case Rule::use_stmt:
      if (auto use = build_use_stmt(child, lines, diagnostics)) ast.uses.push_back(std::move(*use));
      break;
    // Parts and bundles report nothing of their own.
    case Rule::part_def:
      ast.parts.push_back(build_part(child, lines));
      break;
    case Rule::bundle_def:
      ast.bundles.push_back(build_bundle(child, lines));
      break;
    // A symbol with a problem is left out; its one finding stands in its place.
    case Rule::symbol_def: {
      auto symbol = build_symbol(child, lines);
      if (auto* built = std::get_if<SymbolDef>(&symbol)) {
        ast.symbols.push_back(std::move(*built));
      } else {
        diagnostics.push_back(std::move(std::get<SourceDiagnostic>(symbol)));
      }
      break;
    }
    case Rule::module_def:
      // Modules are the only items here that report into the shared diagnostics list themselves.
      ast.modules.push_back(build_module(child, lines, diagnostics));
      break;
    default:
      break;
  }
}

}  // namespace vorn
