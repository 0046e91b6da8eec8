// Builders of a module's notes and figures, and of the figure coordinates that plots reuse. They
// report nothing and drop nothing: ids, anchors, point counts and expressions are judged by the
// design model, and numbers that do not read take their defaults.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "grammar/grammar.hpp"
#include "syntax/ast.hpp"
#include "syntax/build_bundle.hpp"
#include "syntax/build_instance.hpp"
#include "syntax/node_text.hpp"
#include "syntax/span.hpp"

namespace vorn {

// One NoteDef per `note_def` child of a `notes_block`, in order.
std::vector<NoteDef> build_notes(ParseNode block, const LineIndex& lines);

// One FigureDef per `figure_def` child of a `figures_block`, in order.
std::vector<FigureDef> build_figures(ParseNode block, const LineIndex& lines);

// The body of a `note_raw_block` text: brackets removed, "\]" unescaped, lines trimmed, empty
// lines dropped at both ends.
std::string raw_note_body(std::string_view text);

// One hint property that notes and calc entries share: visibility, inline style, placement or
// lock. Any other property is left to the caller.
template <typename Annotation>
void apply_annotation_property(ParseNode property, Annotation& annotation, const LineIndex& lines) {
  switch (property.rule()) {
    case Rule::visible_prop:
      annotation.visible = first_child_text(property) == "true";
      break;
    case Rule::inline_style_block:
      annotation.style = build_inline_style(property, lines);
      break;
    case Rule::place_prop:
      annotation.placement = build_placement(property);
      break;
    case Rule::lock_prop:
      annotation.lock = std::string(first_child_text(property));
      break;
    default:
      break;
  }
}

// ---- Coordinates and numbers, also read by plots ----

// A `figure_coord` node.
FigureCoord build_figure_coord(ParseNode node);

// The first two numbers among the node's children, each 0 when missing.
NumberPair read_number_pair(ParseNode node);

}  // namespace vorn
