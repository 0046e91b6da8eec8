// Builders of a module's notes and figures, and of the figure coordinates that plots reuse. They
// report nothing and drop nothing: ids, anchors, point counts and expressions are judged by the
// design model, and numbers that do not read take their defaults.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "grammar/grammar.hpp"
#include "syntax/ast.hpp"
#include "syntax/span.hpp"

namespace vorn {

// One NoteDef per `note_def` child of a `notes_block`, in order.
std::vector<NoteDef> build_notes(ParseNode block, const LineIndex& lines);

// One FigureDef per `figure_def` child of a `figures_block`, in order.
std::vector<FigureDef> build_figures(ParseNode block, const LineIndex& lines);

// The body of a `note_raw_block` text: brackets removed, "\]" unescaped, lines trimmed, empty
// lines dropped at both ends.
std::string raw_note_body(std::string_view text);

// ---- Coordinates and numbers ----

// A `figure_coord` node.
FigureCoord build_figure_coord(ParseNode node);

// The coordinate of the first `figure_coord` at or after `it`; every child passed, that one
// included, is used up.
std::optional<FigureCoord> next_figure_coord(ParseNode::Iterator& it, ParseNode::Iterator end);

// An Absolute coordinate from the node's `figure_float` children that read as numbers.
FigureCoord abs_point_of(ParseNode node);

// The value of the first child at or after `it` whose text reads as a number; every child passed,
// that one included, is used up.
std::optional<double> next_parsed_number(ParseNode::Iterator& it, ParseNode::Iterator end);

// The first two numbers among the node's children, each 0 when missing.
NumberPair read_number_pair(ParseNode node);

// ---- Pieces of the primitives ----

// The first two `figure_coord` children, each the default coordinate when missing.
std::pair<FigureCoord, FigureCoord> build_from_to(ParseNode primitive);

// The last `figure_coord` child and the pair of the last `figure_size` child.
std::pair<FigureCoord, NumberPair> build_coord_and_size(ParseNode primitive);

// The last `figure_coord` child and the points of the last `figure_points` child.
std::pair<FigureCoord, std::vector<NumberPair>> build_coord_and_points(ParseNode primitive);

}  // namespace vorn
