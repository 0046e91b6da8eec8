/*
 * Builds notes and figures from their parse nodes, and the figure coordinates and number pairs
 * that plots reuse. build_notes and build_figures walk a block's children, and each element
 * builder reads its id, its body or primitive, and its hints. Each hint passes only its first
 * child to a property switch. build_shape picks a reader per primitive rule. Most readers take the
 * last child of a rule, so a repeated piece overrides an earlier one; angles, ends, counts and
 * steps instead take the first readable values in order. Unreadable numbers fall back to defaults
 * rather than dropping the element.
 */
#include "syntax/build_notes_figures.hpp"

#include <string>
#include <utility>

#include "syntax/build_bundle.hpp"
#include "syntax/build_expr.hpp"
#include "syntax/build_instance.hpp"
#include "syntax/node_text.hpp"
#include "text/numbers.hpp"
#include "text/quote.hpp"
#include "text/trim.hpp"

namespace vorn {

namespace {

// The node's whole text is parsed, so this works for any child whose text is a bare number.
std::optional<double> read_number(ParseNode node) { return parse_f64(node.text()); }

// The last child of `rule`, when there is one.
std::optional<ParseNode> last_child_of(ParseNode node, Rule rule) {
  std::optional<ParseNode> last;
  for (ParseNode child : node.children()) {
    // Every match overwrites the last, so the result is the final matching child, not the first.
    if (child.rule() == rule) last = child;
  }
  return last;
}

FigureCoord last_coord(ParseNode node) {
  std::optional<ParseNode> coord = last_child_of(node, Rule::figure_coord);
  // A primitive without a coordinate gets the default FigureCoord.
  return coord ? build_figure_coord(*coord) : FigureCoord{};
}

// The radius of a circle or arc: the last `figure_float` child, 0 when it does not read.
double last_radius(ParseNode node) {
  std::optional<ParseNode> radius = last_child_of(node, Rule::figure_float);
  // With no `figure_float` child at all, the radius is 0 as well.
  return radius ? read_number(*radius).value_or(0.0) : 0.0;
}

// "true" gives true, "false" false, anything else nothing.
std::optional<bool> three_way(std::string_view text) {
  if (text == "true") return true;
  if (text == "false") return false;
  return std::nullopt;
}

// An Absolute coordinate from the node's `figure_float` children that read as numbers.
FigureCoord abs_point_of(ParseNode node) {
  double values[2] = {0.0, 0.0};
  std::size_t count = 0;
  for (ParseNode child : node.children()) {
    if (child.rule() != Rule::figure_float || count == 2) continue;
    // Unreadable floats are skipped without taking a slot: a float that fails to parse followed by
    // 3 and 4 gives (3, 4). One readable value leaves y at 0.
    if (std::optional<double> value = read_number(child)) values[count++] = *value;
  }
  // The result is always the Absolute alternative, which pair_of relies on.
  return {FigureCoord::Absolute{values[0], values[1]}};
}

// The first two `figure_coord` children, each the default coordinate when missing.
std::pair<FigureCoord, FigureCoord> build_from_to(ParseNode primitive) {
  FigureCoord ends[2];
  std::size_t count = 0;
  for (ParseNode child : primitive.children()) {
    // A third coordinate is ignored; a missing end keeps the default coordinate.
    if (child.rule() == Rule::figure_coord && count < 2) ends[count++] = build_figure_coord(child);
  }
  return {std::move(ends[0]), std::move(ends[1])};
}

// The last `figure_coord` child and the pair of the last `figure_size` child.
std::pair<FigureCoord, NumberPair> build_coord_and_size(ParseNode primitive) {
  std::optional<ParseNode> size = last_child_of(primitive, Rule::figure_size);
  // Without a size child the size is (0, 0).
  return {last_coord(primitive), size ? read_number_pair(*size) : NumberPair{0.0, 0.0}};
}

// The last `figure_coord` child and the points of the last `figure_points` child.
std::pair<FigureCoord, std::vector<NumberPair>> build_coord_and_points(ParseNode primitive) {
  std::vector<NumberPair> points;
  if (std::optional<ParseNode> list = last_child_of(primitive, Rule::figure_points)) {
    for (ParseNode entry : list->children()) {
      if (entry.rule() != Rule::figure_point_entry) continue;
      ParseNode::Range inner = entry.children();
      // Each point entry contributes the first two numbers of its first child; an entry without
      // children adds no point.
      if (!inner.empty()) points.push_back(read_number_pair(*inner.begin()));
    }
  }
  return {last_coord(primitive), std::move(points)};
}

FigureShape::Arc build_arc(ParseNode node) {
  // Both angles start at 0, so an arc without readable integers has start 0 and sweep 0.
  FigureShape::Arc arc{last_coord(node), last_radius(node), 0, 0};
  std::size_t angles = 0;
  for (ParseNode child : node.children()) {
    if (child.rule() != Rule::signed_integer || angles == 2) continue;
    std::optional<std::int32_t> value = parse_i32(child.text());
    if (!value) continue;
    (angles == 0 ? arc.from_deg : arc.sweep_deg) = *value;
    ++angles;
  }
  return arc;
}

FigureShape::Text build_text(ParseNode node) {
  std::optional<ParseNode> literal = last_child_of(node, Rule::string_literal);
  // A text primitive without a literal gets an empty string.
  return {literal ? std::string(strip_quotes(literal->text())) : std::string(), last_coord(node)};
}

FigureShape::Parametric build_parametric(ParseNode node) {
  FigureShape::Parametric shape;
  // Defaults run t from 0 to 1 in steps of 0.1. Readable floats replace them in the order start,
  // end, step, so a single float 2 gives start 2, end 1, step 0.1.
  double numbers[3] = {0.0, 1.0, 0.1};
  std::size_t count = 0;
  for (ParseNode child : node.children()) {
    switch (child.rule()) {
      case Rule::parametric_connect:
        shape.connect = child.text();
        break;
      case Rule::figure_float:
        if (std::optional<double> value = read_number(child)) {
          if (count < 3) numbers[count] = *value;
          // Floats after the third are counted but not stored.
          ++count;
        }
        break;
      case Rule::string_literal:
        (shape.x_expr.empty() ? shape.x_expr : shape.y_expr) = unquote_once(child.text());
        break;
      default:
        break;
    }
  }
  shape.t_start = numbers[0];
  shape.t_end = numbers[1];
  shape.t_step = numbers[2];
  return shape;
}

PatternOp::Rotate build_rotate(ParseNode node) {
  PatternOp::Rotate rotate;
  if (std::optional<ParseNode> center = last_child_of(node, Rule::figure_abs_anchor)) {
    // The center is set only when an absolute anchor is present; otherwise Rotate's default stays.
    rotate.center = abs_point_of(*center);
  }
  if (std::optional<ParseNode> step = last_child_of(node, Rule::figure_float)) {
    // A step that does not parse gives 0 degrees, and a count that does not parse gives 1; absent
    // children leave the defaults.
    rotate.step_deg = read_number(*step).value_or(0.0);
  }
  if (std::optional<ParseNode> count = last_child_of(node, Rule::integer)) {
    rotate.count = parse_u32(count->text()).value_or(1);
  }
  return rotate;
}

PatternOp::Grid build_grid(ParseNode node) {
  // Both counts default to 1 and both steps to 1.0. The first two readable integers and floats
  // replace them in order, and unreadable ones take no slot.
  std::uint32_t counts[2] = {1, 1};
  double steps[2] = {1.0, 1.0};
  std::size_t n_counts = 0;
  std::size_t n_steps = 0;
  for (ParseNode child : node.children()) {
    if (child.rule() == Rule::integer) {
      std::optional<std::uint32_t> value = parse_u32(child.text());
      if (value && n_counts < 2) counts[n_counts++] = *value;
    } else if (child.rule() == Rule::figure_float) {
      std::optional<double> value = read_number(child);
      if (value && n_steps < 2) steps[n_steps++] = *value;
    }
  }
  return {counts[0], counts[1], steps[0], steps[1]};
}

FigureShape::Pattern build_pattern(ParseNode node) {
  FigureShape::Pattern pattern;
  for (ParseNode child : node.children()) {
    switch (child.rule()) {
      case Rule::identifier:
        pattern.source = child.text();
        break;
      case Rule::pattern_rotate:
        // A later rotate or grid replaces an earlier op; a pattern with neither keeps the default
        // op.
        pattern.op.value = build_rotate(child);
        break;
      case Rule::pattern_grid:
        pattern.op.value = build_grid(child);
        break;
      default:
        break;
    }
  }
  return pattern;
}

NumberPair pair_of(const FigureCoord& coord) {
  // Only abs_point_of results are passed here, and these always hold the Absolute alternative;
  // std::get throws std::bad_variant_access on any other.
  const auto& point = std::get<FigureCoord::Absolute>(coord.value);
  return {point.x, point.y};
}

FigureShape::Mirror build_mirror(ParseNode node) {
  FigureShape::Mirror mirror;
  for (ParseNode child : node.children()) {
    switch (child.rule()) {
      case Rule::identifier:
        mirror.source = child.text();
        break;
      case Rule::mirror_axis_simple:
        for (ParseNode keyword : child.children()) {
          if (keyword.rule() != Rule::mirror_axis_keyword) continue;
          // The keyword "y" gives the Y axis and any other keyword the X axis; the last keyword
          // wins.
          if (keyword.text() == "y") {
            mirror.axis.value = MirrorAxis::Y{};
          } else {
            mirror.axis.value = MirrorAxis::X{};
          }
        }
        break;
      case Rule::mirror_axis_line: {
        MirrorAxis::Line line;
        std::size_t points = 0;
        for (ParseNode anchor : child.children()) {
          if (anchor.rule() != Rule::figure_abs_anchor) continue;
          // The first two absolute anchors become the line's ends; further ones are counted but
          // ignored, and a missing end keeps the Line default.
          if (points == 0) line.from = pair_of(abs_point_of(anchor));
          if (points == 1) line.to = pair_of(abs_point_of(anchor));
          ++points;
        }
        // A later axis, simple or line, replaces an earlier one.
        mirror.axis.value = line;
        break;
      }
      default:
        break;
    }
  }
  return mirror;
}

// The shape of one primitive node; nothing for a rule that is no primitive.
std::optional<FigureShape> build_shape(ParseNode node) {
  switch (node.rule()) {
    case Rule::figure_line: {
      auto [from, to] = build_from_to(node);
      return FigureShape{FigureShape::Line{std::move(from), std::move(to)}};
    }
    case Rule::figure_rect_kw: {
      auto [place, size] = build_coord_and_size(node);
      return FigureShape{FigureShape::Rect{std::move(place), size}};
    }
    case Rule::figure_circle:
      return FigureShape{FigureShape::Circle{last_coord(node), last_radius(node)}};
    case Rule::figure_ellipse: {
      // Ellipse radii are read with the same size reader as rectangles and triangles.
      auto [place, radii] = build_coord_and_size(node);
      return FigureShape{FigureShape::Ellipse{std::move(place), radii}};
    }
    case Rule::figure_arc:
      return FigureShape{build_arc(node)};
    case Rule::figure_arrow: {
      auto [from, to] = build_from_to(node);
      return FigureShape{FigureShape::Arrow{std::move(from), std::move(to)}};
    }
    case Rule::figure_text_kw:
      return FigureShape{build_text(node)};
    case Rule::figure_triangle: {
      auto [place, size] = build_coord_and_size(node);
      return FigureShape{FigureShape::Triangle{std::move(place), size}};
    }
    case Rule::figure_polygon: {
      auto [place, points] = build_coord_and_points(node);
      return FigureShape{FigureShape::Polygon{std::move(place), std::move(points)}};
    }
    case Rule::figure_polyline: {
      // For a polyline the coordinate is its start, followed by the point list.
      auto [from, points] = build_coord_and_points(node);
      return FigureShape{FigureShape::Polyline{std::move(from), std::move(points)}};
    }
    case Rule::figure_parametric:
      return FigureShape{build_parametric(node)};
    case Rule::figure_pattern:
      return FigureShape{build_pattern(node)};
    case Rule::figure_mirror:
      return FigureShape{build_mirror(node)};
    default:
      // Other rules give nothing, and build_figure then keeps whatever shape it already had.
      return std::nullopt;
  }
}

void apply_figure_hint(ParseNode hint, FigureDef& figure, const LineIndex& lines) {
  ParseNode::Range children = hint.children();
  // A hint without children changes nothing; only its first child is read.
  if (children.empty()) return;
  ParseNode property = *children.begin();
  switch (property.rule()) {
    case Rule::visible_prop:
      // "true" and "false" set the flag and any other text leaves it empty, unlike notes, where
      // anything but "true" is false.
      figure.visible = three_way(first_child_text(property));
      break;
    case Rule::figure_place_prop: {
      std::optional<ParseNode> numbers[2];
      std::size_t found = 0;
      for (ParseNode coord : property.children()) {
        for (ParseNode number : coord.children()) {
          // Numbers are gathered across all children of the property, taking the first two figure
          // floats wherever they sit.
          if (number.rule() == Rule::figure_float && found < 2) numbers[found++] = number;
        }
      }
      // The place is set only when two floats were found, and either one that does not parse
      // becomes 0. With fewer than two, an earlier place stays.
      if (found == 2) {
        figure.place = NumberPair{read_number(*numbers[0]).value_or(0.0), read_number(*numbers[1]).value_or(0.0)};
      }
      break;
    }
    case Rule::interactive_prop:
      figure.interactive = three_way(first_child_text(property));
      break;
    case Rule::z_prop:
      // z and rotation are read as i32 and become empty when unreadable; notes read rotation
      // through parse_rotation instead.
      figure.z = parse_i32(first_child_text(property));
      break;
    case Rule::inline_style_block:
      figure.style = build_inline_style(property, lines);
      break;
    case Rule::rot_prop:
      figure.rot = parse_i32(first_child_text(property));
      break;
    case Rule::lock_prop:
      figure.lock = std::string(first_child_text(property));
      break;
    default:
      break;
  }
}

FigureDef build_figure(ParseNode node, const LineIndex& lines) {
  FigureDef figure;
  for (ParseNode child : node.children()) {
    switch (child.rule()) {
      case Rule::figure_id:
        figure.id = child.text();
        break;
      case Rule::figure_primitive: {
        ParseNode::Range primitive = child.children();
        if (primitive.empty()) break;
        // A primitive that yields no shape leaves figure.shape as it was.
        if (std::optional<FigureShape> shape = build_shape(*primitive.begin())) figure.shape = std::move(*shape);
        break;
      }
      case Rule::figure_hint:
        apply_figure_hint(child, figure, lines);
        break;
      default:
        break;
    }
  }
  figure.span = span_of(node, lines);
  return figure;
}

void apply_note_hint(ParseNode hint, NoteDef& note, const LineIndex& lines) {
  ParseNode::Range children = hint.children();
  if (children.empty()) return;
  ParseNode property = *children.begin();
  if (property.rule() == Rule::rot_prop) {
    // Rotation is handled only here for notes; every other property goes to the shared annotation
    // switch, which ignores rules it does not know.
    note.rot = parse_rotation(property);
  } else {
    apply_annotation_property(property, note, lines);
  }
}

std::string note_body(ParseNode body) {
  for (ParseNode child : body.children()) {
    // The first string literal or raw block decides the body; a body with neither gives an empty
    // string.
    if (child.rule() == Rule::string_literal) return std::string(strip_quotes(child.text()));
    if (child.rule() == Rule::note_raw_block) return raw_note_body(child.text());
  }
  return {};
}

NoteDef build_note(ParseNode node, const LineIndex& lines) {
  NoteDef note;
  for (ParseNode child : node.children()) {
    switch (child.rule()) {
      case Rule::note_id:
        note.id = child.text();
        break;
      case Rule::note_body:
        note.body = note_body(child);
        break;
      case Rule::note_hint:
        apply_note_hint(child, note, lines);
        break;
      default:
        break;
    }
  }
  note.span = span_of(node, lines);
  return note;
}

}  // namespace

std::string raw_note_body(std::string_view text) {
  // Brackets are removed only when both ends carry them.
  if (text.size() >= 2 && text.front() == '[' && text.back() == ']') text = text.substr(1, text.size() - 2);
  std::string unescaped;
  unescaped.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Only a backslash directly before "]" is an escape; any other backslash, including one at the
    // very end, is kept.
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == ']') {
      unescaped += ']';
      ++i;
    } else {
      unescaped += text[i];
    }
  }
  // Trim every line; blank lines count only between the first and the last non-blank one.
  std::string body;
  body.reserve(unescaped.size());
  // pending_breaks counts newlines since the last non-blank line and is written only when another
  // non-blank line follows. This drops trailing blank lines, and leading ones are dropped because
  // nothing counts before started.
  std::size_t pending_breaks = 0;
  bool started = false;
  std::string_view rest = unescaped;
  // Example: "[\n  a\n\n  b  \n]" loses its brackets and its lines trim to "", "a", "", "b", "",
  // so the body comes out as "a\n\nb".
  while (true) {
    std::size_t newline = rest.find('\n');
    std::string_view line = trim_unicode(rest.substr(0, newline));
    if (!line.empty()) {
      if (started) body.append(pending_breaks, '\n');
      body += line;
      started = true;
      pending_breaks = 0;
    }
    if (newline == std::string_view::npos) break;
    if (started) ++pending_breaks;
    rest.remove_prefix(newline + 1);
  }
  return body;
}

std::vector<NoteDef> build_notes(ParseNode block, const LineIndex& lines) {
  std::vector<NoteDef> notes;
  for (ParseNode child : block.children()) {
    if (child.rule() == Rule::note_def) notes.push_back(build_note(child, lines));
  }
  return notes;
}

std::vector<FigureDef> build_figures(ParseNode block, const LineIndex& lines) {
  std::vector<FigureDef> figures;
  for (ParseNode child : block.children()) {
    if (child.rule() == Rule::figure_def) figures.push_back(build_figure(child, lines));
  }
  return figures;
}

FigureCoord build_figure_coord(ParseNode node) {
  ParseNode::Range children = node.children();
  // A coordinate without children, or whose anchor is neither a pin nor an absolute anchor, is the
  // default FigureCoord.
  if (children.empty()) return {};
  ParseNode anchor = *children.begin();
  if (anchor.rule() == Rule::figure_pin_anchor) {
    FigureCoord::PinAnchor pin;
    std::size_t names = 0;
    std::size_t offsets = 0;
    for (ParseNode child : anchor.children()) {
      if (child.rule() == Rule::identifier) {
        // The first identifier names the instance and the second the pin; later ones are counted
        // but ignored.
        if (names == 0) pin.instance = child.text();
        if (names == 1) pin.pin = child.text();
        ++names;
      } else if (child.rule() == Rule::figure_float) {
        std::optional<double> value = read_number(child);
        if (!value) continue;
        // Offsets take the first two readable floats in order; unreadable ones take no slot.
        if (offsets == 0) pin.dx = *value;
        if (offsets == 1) pin.dy = *value;
        ++offsets;
      }
    }
    return {std::move(pin)};
  }
  if (anchor.rule() == Rule::figure_abs_anchor) {
    auto [x, y] = read_number_pair(anchor);
    return {FigureCoord::Absolute{x, y}};
  }
  return {};
}

NumberPair read_number_pair(ParseNode node) {
  double values[2] = {0.0, 0.0};
  std::size_t count = 0;
  for (ParseNode child : node.children()) {
    // Any child is tried, not only figure floats, so each child whose text parses as a number
    // counts; reading stops after two.
    if (count == 2) break;
    if (std::optional<double> value = read_number(child)) values[count++] = *value;
  }
  return {values[0], values[1]};
}

}  // namespace vorn
