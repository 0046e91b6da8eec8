/*
 * Builds a custom symbol from a `symbol_def` node and checks the shape of its pins, drawing
 * commands and label anchor while reading them. Every step returns a SymbolResult, and take either
 * moves its value out or hands its diagnostic upward. The first failure therefore returns at once
 * from build_pin, build_draw_command or build_label_anchor through build_symbol, and the rest of
 * the symbol is not read. Every finding carries the code in kCode and an all-zero Span.
 * parse_number_literal, parse_text_anchor and parse_point are the leaf parsers that the other
 * steps share.
 */
#include "syntax/build_symbol.hpp"

#include <optional>
#include <string>
#include <vector>

#include "syntax/build_expr.hpp"
#include "syntax/node_text.hpp"
#include "text/numbers.hpp"
#include "text/quote.hpp"

namespace vorn {

namespace {

constexpr std::string_view kCode = "E_SYM_GRAMMAR";

// Span{} is the all-zero span, which marks the finding as having no location.
SourceDiagnostic symbol_error(std::string_view message) { return diagnostic_error(message, Span{}, kCode); }

// The detail is appended directly, so callers end the message with ": ". For example, "unknown pin
// direction: " and "sideways" give "unknown pin direction: sideways".
SourceDiagnostic symbol_error(std::string_view message, std::string_view detail) {
  std::string text(message);
  text += detail;
  return diagnostic_error_owned(std::move(text), Span{}, kCode);
}

// Moves the value of `result` into `out`, or the finding into `error`; true on a value.
template <typename T>
bool take(SymbolResult<T>&& result, T& out, std::optional<SourceDiagnostic>& error) {
  // If the result holds no value, the only other alternative is the diagnostic, which is then
  // moved into `error`.
  if (auto* value = std::get_if<T>(&result)) {
    out = std::move(*value);
    return true;
  }
  error = std::move(std::get<SourceDiagnostic>(result));
  return false;
}

// Repeated children overwrite earlier ones. The first invalid point, direction, length or label
// flag returns its finding in place of the pin.
SymbolResult<SymbolPinDef> build_pin(ParseNode node, const LineIndex& lines) {
  SymbolPinDef pin;
  pin.span = span_of(node, lines);
  std::optional<SourceDiagnostic> error;
  for (ParseNode child : node.children()) {
    switch (child.rule()) {
      case Rule::identifier:
        pin.name = child.text();
        break;
      case Rule::point: {
        DrawPoint at;
        // take sets `error` whenever it returns false, so dereferencing it here is backed by that
        // call.
        if (!take(parse_point(child), at, error)) return std::move(*error);
        pin.x = at.x;
        pin.y = at.y;
        break;
      }
      case Rule::pin_direction: {
        std::string_view text = child.text();
        if (text == "left") {
          pin.direction = PinDirection::Left;
        } else if (text == "right") {
          pin.direction = PinDirection::Right;
        } else if (text == "up") {
          pin.direction = PinDirection::Up;
        } else if (text == "down") {
          pin.direction = PinDirection::Down;
        } else {
          // Directions must match exactly. Any other text, including a different letter case, ends
          // the symbol.
          return symbol_error("unknown pin direction: ", text);
        }
        break;
      }
      case Rule::sym_pin_length: {
        auto number = first_child_of(child, Rule::number);
        // A length clause without a number is an error rather than a reason to keep the default
        // length.
        if (!number) return symbol_error("missing number");
        double length = 0.0;
        if (!take(parse_number_literal(number->text()), length, error)) return std::move(*error);
        pin.length = length;
        break;
      }
      case Rule::sym_pin_show_label: {
        auto flag = first_child_of(child, Rule::bool_literal);
        if (!flag) return symbol_error("missing boolean literal");
        // Any boolean literal other than exactly "true" reads as false.
        pin.show_label = flag->text() == "true";
        break;
      }
      default:
        break;
    }
  }
  return pin;
}

// The pieces of one drawing command, read in child order.
struct CommandParts {
  std::vector<DrawPoint> points;
  std::vector<double> numbers;
  // Set only by a text anchor keyword. Text commands fall back to Center when it is absent.
  std::optional<TextAnchor> anchor;
  std::optional<std::string> text;
  // Set by a `draw_circle_filled` child, and read only when building a circle.
  bool filled = false;
};

// Works in three steps: it checks the command kind, collects every point, number, anchor, text and
// fill flag whatever the kind, and then lets each kind pick what it needs and check the counts.
SymbolResult<DrawCommand> build_draw_command(ParseNode node) {
  auto children = node.children();
  if (children.empty()) return symbol_error("empty draw command");
  ParseNode command = *children.begin();
  Rule kind = command.rule();
  // Rejecting unknown kinds up front lets the final switch treat its default branch as draw_text.
  switch (kind) {
    case Rule::draw_line:
    case Rule::draw_rect:
    case Rule::draw_circle:
    case Rule::draw_arc:
    case Rule::draw_polyline:
    case Rule::draw_filled_polygon:
    case Rule::draw_text:
      break;
    default:
      return symbol_error("unknown draw command rule: ", rule_name(kind));
  }

  CommandParts parts;
  std::optional<SourceDiagnostic> error;
  for (ParseNode child : command.children()) {
    switch (child.rule()) {
      case Rule::point: {
        DrawPoint at;
        if (!take(parse_point(child), at, error)) return std::move(*error);
        parts.points.push_back(at);
        break;
      }
      case Rule::number: {
        double value = 0.0;
        if (!take(parse_number_literal(child.text()), value, error)) return std::move(*error);
        parts.numbers.push_back(value);
        break;
      }
      case Rule::text_anchor_kw: {
        TextAnchor anchor = TextAnchor::Center;
        if (!take(parse_text_anchor(child.text()), anchor, error)) return std::move(*error);
        parts.anchor = anchor;
        break;
      }
      case Rule::string_literal:
        parts.text = std::string(strip_quotes(child.text()));
        break;
      case Rule::draw_circle_filled:
        parts.filled = true;
        break;
      default:
        break;
    }
  }

  // Where one value is expected, back() takes the last one given and extra values are ignored. For
  // example, a circle with points (0,0) and (1,1) and numbers 2 and 5 gets center (1,1) and radius
  // 5.
  const auto& points = parts.points;
  const auto& numbers = parts.numbers;
  switch (kind) {
    case Rule::draw_line:
      if (points.size() != 2) return symbol_error("line requires exactly 2 points");
      return DrawCommand{DrawCommand::Line{points[0], points[1]}};
    case Rule::draw_rect: {
      if (points.empty()) return symbol_error("rect missing origin");
      if (numbers.size() < 2) return symbol_error("rect requires width and height");
      std::optional<double> stroke;
      // A third number fills the optional stroke, and any numbers after it are ignored.
      if (numbers.size() >= 3) stroke = numbers[2];
      return DrawCommand{DrawCommand::Rect{points.back(), numbers[0], numbers[1], stroke}};
    }
    case Rule::draw_circle:
      if (points.empty()) return symbol_error("circle missing center");
      if (numbers.empty()) return symbol_error("circle missing radius");
      return DrawCommand{DrawCommand::Circle{points.back(), numbers.back(), parts.filled}};
    case Rule::draw_arc:
      // The numbers are taken in order as radius, start and sweep, and the center is the last
      // point.
      if (numbers.size() < 3) return symbol_error("arc requires radius, start, and sweep");
      if (points.empty()) return symbol_error("arc missing center");
      return DrawCommand{DrawCommand::Arc{points.back(), numbers[0], numbers[1], numbers[2]}};
    case Rule::draw_polyline:
      if (points.size() < 2) return symbol_error("polyline requires at least 2 points");
      return DrawCommand{DrawCommand::Polyline{std::move(parts.points)}};
    case Rule::draw_filled_polygon:
      if (points.size() < 3) return symbol_error("filled_polygon requires at least 3 points");
      return DrawCommand{DrawCommand::FilledPolygon{std::move(parts.points)}};
    default:  // draw_text
      if (points.empty()) return symbol_error("text missing at");
      if (numbers.empty()) return symbol_error("text missing size");
      // A text command without a string gets empty text.
      return DrawCommand{DrawCommand::Text{std::move(parts.text).value_or(std::string()), points.back(),
                                           numbers.back(), parts.anchor.value_or(TextAnchor::Center)}};
  }
}

// label.anchor keeps LabelAnchor's default unless an anchor keyword sets it. The last point gives
// the position, and a label without any point is an error.
SymbolResult<LabelAnchor> build_label_anchor(ParseNode node) {
  LabelAnchor label;
  std::optional<DrawPoint> at;
  std::optional<SourceDiagnostic> error;
  for (ParseNode child : node.children()) {
    if (child.rule() == Rule::text_anchor_kw) {
      if (!take(parse_text_anchor(child.text()), label.anchor, error)) return std::move(*error);
    } else if (child.rule() == Rule::point) {
      DrawPoint point;
      if (!take(parse_point(child), point, error)) return std::move(*error);
      at = point;
    }
  }
  if (!at) return symbol_error("label_anchor missing position");
  label.x = at->x;
  label.y = at->y;
  return label;
}

}  // namespace

SymbolResult<double> parse_number_literal(std::string_view text) {
  // Any text that parse_f64 accepts counts as a number, and the finding quotes rejected text in
  // full.
  if (auto value = parse_f64(text)) return *value;
  return symbol_error("invalid number literal: ", text);
}

SymbolResult<TextAnchor> parse_text_anchor(std::string_view text) {
  if (text == "left") return TextAnchor::Left;
  if (text == "center") return TextAnchor::Center;
  if (text == "right") return TextAnchor::Right;
  return symbol_error("unknown text anchor: ", text);
}

// Numbers beyond two are counted but not stored, so a point with three numbers fails the count
// check. An unparsable number ends the point earlier with its own finding.
SymbolResult<DrawPoint> parse_point(ParseNode node) {
  double coords[2] = {0.0, 0.0};
  std::size_t count = 0;
  std::optional<SourceDiagnostic> error;
  for (ParseNode child : node.children()) {
    if (child.rule() != Rule::number) continue;
    double value = 0.0;
    if (!take(parse_number_literal(child.text()), value, error)) return std::move(*error);
    if (count < 2) coords[count] = value;
    ++count;
  }
  if (count != 2) return symbol_error("point requires exactly 2 numbers");
  return DrawPoint{coords[0], coords[1]};
}

// Pins and draw commands accumulate across repeated blocks in source order, and a later label
// anchor replaces an earlier one. Any nested failure drops the whole symbol by returning its
// diagnostic.
SymbolResult<SymbolDef> build_symbol(ParseNode node, const LineIndex& lines) {
  SymbolDef symbol;
  symbol.span = span_of(node, lines);
  std::optional<SourceDiagnostic> error;
  for (ParseNode child : node.children()) {
    switch (child.rule()) {
      case Rule::doc_comment:
        symbol.doc.emplace_back(symbol_doc_line(child.text()));
        break;
      case Rule::sym_name:
        symbol.name = child.text();
        break;
      case Rule::sym_pins_block:
        for (ParseNode pin_node : child.children()) {
          if (pin_node.rule() != Rule::sym_pin_def) continue;
          SymbolPinDef pin;
          if (!take(build_pin(pin_node, lines), pin, error)) return std::move(*error);
          symbol.pins.push_back(std::move(pin));
        }
        break;
      case Rule::sym_draw_block:
        for (ParseNode command_node : child.children()) {
          if (command_node.rule() != Rule::draw_command) continue;
          DrawCommand command;
          if (!take(build_draw_command(command_node), command, error)) return std::move(*error);
          symbol.draw.push_back(std::move(command));
        }
        break;
      case Rule::sym_label_anchor: {
        LabelAnchor label;
        if (!take(build_label_anchor(child), label, error)) return std::move(*error);
        symbol.label_anchor = label;
        break;
      }
      default:
        break;
    }
  }
  return symbol;
}

}  // namespace vorn
