/*
 * Turns `bundle_def` parse nodes into `BundleDef` records, and inline style blocks into lists of
 * `InlineStyleDecl`. `build_bundle` walks the node's children once and switches on each child's
 * rule. Doc comments, the type name and parameters (through `build_param_def`) are read directly.
 * For a `bundle_element`, its first child picks signals, style or metadata. Signals and style
 * entries from several blocks are appended in source order, while each metadata block overwrites
 * the last one. Every span comes from `span_of` with the same `LineIndex`.
 */
#include "syntax/build_bundle.hpp"

#include "syntax/build_expr.hpp"
#include "syntax/build_part.hpp"
#include "syntax/node_text.hpp"
#include "text/trim.hpp"

namespace vorn {

namespace {

void append_signals(ParseNode block, const LineIndex& lines, std::vector<BundleSignal>& signals) {
  for (ParseNode def : block.children()) {
    if (def.rule() != Rule::bundle_signal_def) continue;
    BundleSignal signal;
    for (ParseNode child : def.children()) {
      if (child.rule() == Rule::identifier) {
        signal.name = child.text();
      } else if (child.rule() == Rule::electrical_type) {
        signal.electrical_type = child.text();
      }
    }
    // A definition with no `identifier` child is dropped, but one with no `electrical_type` is
    // kept with an empty type.
    if (signal.name.empty()) continue;
    signal.span = span_of(def, lines);
    signals.push_back(std::move(signal));
  }
}

}  // namespace

std::vector<InlineStyleDecl> build_inline_style(ParseNode block, const LineIndex& lines) {
  std::vector<InlineStyleDecl> decls;
  for (ParseNode node : block.children()) {
    if (node.rule() != Rule::inline_style_decl) continue;
    // The entry is added before its children are read, so a declaration missing a name or a value
    // still yields an entry with that string empty.
    InlineStyleDecl& decl = decls.emplace_back();
    for (ParseNode child : node.children()) {
      if (child.rule() == Rule::inline_style_name) {
        decl.name = child.text();
      } else if (child.rule() == Rule::inline_style_value) {
        // Only the value is trimmed; the name is stored exactly as the parse node's text.
        decl.value = trim_unicode(child.text());
      }
    }
    decl.span = span_of(node, lines);
  }
  return decls;
}

BundleDef build_bundle(ParseNode node, const LineIndex& lines) {
  BundleDef bundle;
  bundle.span = span_of(node, lines);
  for (ParseNode child : node.children()) {
    switch (child.rule()) {
      case Rule::doc_comment:
        bundle.doc.emplace_back(doc_line(child.text()));
        break;
      case Rule::type_name:
        // If more than one `type_name` child appears, the last one sets the name.
        bundle.name = child.text();
        break;
      case Rule::bundle_params:
        for (ParseNode param : child.children()) {
          if (param.rule() == Rule::param_def) bundle.params.push_back(build_param_def(param, lines));
        }
        break;
      case Rule::bundle_element: {
        auto elements = child.children();
        if (elements.empty()) break;
        // Only the element's first child is examined, and any later children are ignored.
        ParseNode element = *elements.begin();
        if (element.rule() == Rule::bundle_signals_block) {
          append_signals(element, lines, bundle.signals);
        } else if (element.rule() == Rule::bundle_style_block) {
          std::vector<InlineStyleDecl> style = build_inline_style(element, lines);
          bundle.style.insert(bundle.style.end(), std::make_move_iterator(style.begin()),
                              std::make_move_iterator(style.end()));
        } else if (element.rule() == Rule::metadata_block) {
          // Plain assignment, so with two metadata blocks the bundle keeps only the second.
          bundle.metadata = build_metadata_block(element, lines);
        }
        break;
      }
      default:
        break;
    }
  }
  return bundle;
}

}  // namespace vorn
