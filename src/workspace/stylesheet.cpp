/*
 * Reads ".vstyle" stylesheets. parse_style_text runs the lazily loaded grammar, then
 * parse_stylesheet gives the root node to a Reader that gathers imports and rule blocks into a
 * Stylesheet. Each rule block becomes one StyleRule. Its selector is universal unless a selector
 * node says otherwise, and it keeps the declarations whose values could be read. Unreadable values
 * are dropped, mostly without a finding. The Reader builds its line index only when it adds the
 * first finding. The free helpers read string, number and hex-byte texts for it.
 */
#include "workspace/stylesheet.hpp"

#include <array>
#include <memory>

#include "syntax/span.hpp"
#include "text/numbers.hpp"

namespace vorn {
namespace {

// In the order the reader compares them, which differs from the enum's.
constexpr std::array<std::pair<std::string_view, PseudoElement>, 13> pseudo_elements = {{
    {"background", PseudoElement::Background},
    {"grid", PseudoElement::Grid},
    {"wire", PseudoElement::Wire},
    {"bus", PseudoElement::Bus},
    {"bundle", PseudoElement::Bundle},
    {"flow", PseudoElement::Flow},
    {"text", PseudoElement::Text},
    {"net_label", PseudoElement::NetLabel},
    {"pin", PseudoElement::Pin},
    {"error", PseudoElement::Error},
    {"note", PseudoElement::Note},
    {"plot", PseudoElement::Plot},
    {"figure", PseudoElement::Figure},
}};

using R = StyleGrammarRule;

// `text` without the blanks, line breaks and comments at its end. Only for texts whose other
// characters are no "/" (a colour), so comments are found by a scan from the start.
std::string_view without_trailing_skip(std::string_view text) {
  std::size_t end = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      ++i;
    } else if (text.substr(i, 2) == "//") {
      const std::size_t eol = text.find_first_of("\r\n", i);
      i = eol == std::string_view::npos ? text.size() : eol;
    } else if (text.substr(i, 2) == "/*") {
      const std::size_t close = text.find("*/", i + 2);
      i = close == std::string_view::npos ? text.size() : close + 2;
    } else {
      end = ++i;
    }
  }
  return text.substr(0, end);
}

// A reading of one stylesheet: the records and the findings.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  void read(StyleParseNode root) {
    // Only the root's direct children are examined. Anything that is neither an import nor a rule
    // block is ignored.
    for (StyleParseNode child : root.children()) {
      switch (child.rule()) {
        case R::import_stmt:
          // The import's first child is read as a string literal and stored as its inner text. An
          // import without a child adds nothing.
          if (auto literal = child.child(0)) {
            sheet_.imports.emplace_back(style_string_value(*literal));
          }
          break;
        case R::rule_block:
          read_rule_block(child);
          break;
        default:
          break;
      }
    }
  }

  std::pair<Stylesheet, std::vector<SourceDiagnostic>> finish() && {
    return {std::move(sheet_), std::move(findings_)};
  }

 private:
  void read_rule_block(StyleParseNode block) {
    StyleRule rule;
    // Starting from Universal means that a block whose selector node is missing, or whose kind is
    // not recognised, applies to everything.
    rule.selector.value = StyleSelector::Universal{};
    // The list is cleared per block and collects every declaration node, including those whose
    // value failed to read, so the deprecation check below still sees them.
    decl_nodes_.clear();
    for (StyleParseNode child : block.children()) {
      if (child.rule() == R::selector) {
        if (auto kind = child.child(0)) read_selector(*kind, rule.selector);
      } else if (child.rule() == R::property_decl) {
        decl_nodes_.push_back(child);
        if (auto decl = read_declaration(child)) rule.declarations.push_back(std::move(*decl));
      }
    }
    // Only under an id selector do `position` and `lock_level` get warnings W051 and W052 on the
    // property name. The declaration itself is still kept. A sample message reads: "`position:` on
    // `#r1` is deprecated; use the `place:` inline hint in .vorn instead".
    if (auto* id = std::get_if<StyleSelector::Id>(&rule.selector.value)) {
      for (StyleParseNode decl : decl_nodes_) {
        auto name = decl.child(0);
        if (!name) continue;
        std::string_view hint;
        const char* code = nullptr;
        if (name->text() == "position") {
          code = "W051";
          hint = "place:";
        } else if (name->text() == "lock_level") {
          code = "W052";
          hint = "lock:";
        } else {
          continue;
        }
        std::string message = "`";
        message.append(name->text()).append(":` on `#").append(id->name);
        message.append("` is deprecated; use the `").append(hint).append("` inline hint in .vorn instead");
        add_finding(std::move(message), code, *name, severity_warning);
      }
    }
    sheet_.rules.push_back(std::move(rule));
  }

  static void read_selector(StyleParseNode node, StyleSelector& selector) {
    switch (node.rule()) {
      case R::id_selector: {
        auto ident = node.child(0);
        // An id selector without an identifier child gets an empty name rather than being dropped.
        selector.value = StyleSelector::Id{ident ? std::string(ident->text()) : std::string()};
        break;
      }
      case R::type_selector:
        selector.value = StyleSelector::Type{std::string(node.text())};
        break;
      case R::pseudo_selector:
        // The table is scanned in order with an exact text match. A name missing from it leaves
        // the selector as it was, which is Universal unless an earlier selector node in the block
        // set it.
        for (const auto& [name, element] : pseudo_elements) {
          if (node.text() == name) {
            selector.value = StyleSelector::Pseudo{element};
            break;
          }
        }
        break;
      case R::universal_selector:
        selector.value = StyleSelector::Universal{};
        break;
      default:
        break;
    }
  }

  // Child 0 is the property name, and child 1 is a holder whose first child is the value. Any
  // missing piece, or an unreadable value, drops the declaration without a finding.
  std::optional<StyleDeclaration> read_declaration(StyleParseNode decl) {
    auto name = decl.child(0);
    auto value_holder = decl.child(1);
    if (!name || !value_holder) return std::nullopt;
    auto value_node = value_holder->child(0);
    if (!value_node) return std::nullopt;
    auto value = read_value(*value_node);
    if (!value) return std::nullopt;
    return StyleDeclaration{std::string(name->text()), std::move(*value)};
  }

  std::optional<StyleValue> read_value(StyleParseNode node) {
    switch (node.rule()) {
      case R::color_value:
        return read_color(node);
      case R::length_value: {
        auto number = node.child(0);
        if (!number) return std::nullopt;
        // Only the first child is read as a number; the rest of the node's text does not enter the
        // value.
        auto value = style_number_value(*number);
        if (!value) return std::nullopt;
        return StyleValue{StyleValue::Number{*value}};
      }
      case R::tuple_value: {
        auto first_node = node.child(0);
        auto second_node = node.child(1);
        if (!first_node || !second_node) return std::nullopt;
        // Both tuple parts must read, or the whole value is dropped.
        auto first = style_number_value(*first_node);
        auto second = style_number_value(*second_node);
        if (!first || !second) return std::nullopt;
        return StyleValue{StyleValue::Tuple{*first, *second}};
      }
      case R::string_literal:
        return StyleValue{StyleValue::String{std::string(style_string_value(node))}};
      case R::bool_value:
        // Any text but exactly "true" reads as false.
        return StyleValue{StyleValue::Bool{node.text() == "true"}};
      case R::float_value: {
        auto value = parse_f64(node.text());
        if (!value) return std::nullopt;
        return StyleValue{StyleValue::Number{*value}};
      }
      case R::int_value: {
        // When parse_i64 fails, the declaration is dropped without a finding.
        auto value = parse_i64(node.text());
        if (!value) return std::nullopt;
        return StyleValue{StyleValue::Int{*value}};
      }
      case R::keyword_value:
        return StyleValue{StyleValue::Keyword{std::string(node.text())}};
      default:
        return std::nullopt;
    }
  }

  std::optional<StyleValue> read_color(StyleParseNode node) {
    // The optional last pair lets the node take in the skip after the sixth digit; that skip is
    // no part of the colour.
    std::string_view text = without_trailing_skip(node.text());
    // A text that does not start with "#" gives nothing and no finding.
    if (text.empty() || text.front() != '#') return std::nullopt;
    std::string_view digits = text.substr(1);
    // Only 6 or 8 digits are accepted. Other lengths raise error E051 over the whole node. A right
    // length with a non-hex pair is dropped silently by the loop below.
    if (digits.size() != 6 && digits.size() != 8) {
      std::string message = "invalid color literal: ";
      message.append(text);
      add_finding(std::move(message), "E051", node, severity_error);
      return std::nullopt;
    }
    // Blanks between the digits are part of the node's text, so a pair may not read.
    std::uint32_t packed = 0;
    // Pair k fills bits 8k to 8k+7, so the first pair lands in the lowest byte. For example,
    // "#112233" packs to 0xFF332211, with alpha 0xFF in the top byte.
    for (std::size_t pair = 0; pair < 4; ++pair) {
      std::uint32_t byte = 255;  // alpha of a six-digit colour
      if (pair * 2 < digits.size()) {
        auto read = parse_hex_byte(digits.substr(pair * 2, 2));
        if (!read) return std::nullopt;
        byte = *read;
      }
      packed |= byte << (8 * pair);
    }
    return StyleValue{StyleValue::Color{packed}};
  }

  void add_finding(std::string message, const char* code, StyleParseNode at, std::uint8_t severity) {
    // Findings are rare, so the line index is built only for the first one.
    if (!lines_) lines_ = LineIndex::build(text_);
    findings_.push_back(SourceDiagnostic{std::move(message), std::string(code),
                                         lines_->span_at(at.start(), at.end()), severity, FindingKind::Other});
  }

  std::string_view text_;
  std::optional<LineIndex> lines_;
  Stylesheet sheet_;
  std::vector<SourceDiagnostic> findings_;
  std::vector<StyleParseNode> decl_nodes_;  // reused across rule blocks
};

}  // namespace

std::string_view style_rule_name(StyleGrammarRule rule) {
  auto index = static_cast<std::size_t>(rule);
  // A rule value past the generated name table gives an empty name instead of reading outside it.
  return index < style_rule_names.size() ? style_rule_names[index] : std::string_view();
}

const peg::Grammar& style_grammar() {
  // Loaded on first use from stylesheet.peg. Unlike the source grammar, its implicit skip includes
  // line breaks, and it runs inside the normal rules that read characters (colours, type
  // selectors, string literals), which the reader has to live with.
  static const std::unique_ptr<peg::Grammar> grammar =
      peg::load_builtin(style_rule_lines);
  return *grammar;
}

std::variant<StyleParseTree, peg::Error> parse_style_text(std::string_view text) {
  // Parsing always starts at the `stylesheet` rule, passing its StyleGrammarRule value as the
  // engine's rule id.
  auto result = style_grammar().parse(static_cast<peg::RuleId>(R::stylesheet), text);
  if (auto* error = std::get_if<peg::Error>(&result)) return std::move(*error);
  return StyleParseTree{std::move(std::get<peg::Tree>(result)), text};
}

std::string format_style_syntax_error(const peg::Error& error) {
  return peg::format_error(error, style_grammar());
}

std::pair<Stylesheet, std::vector<SourceDiagnostic>> parse_stylesheet(std::string_view text) {
  auto parsed = parse_style_text(text);
  if (auto* error = std::get_if<peg::Error>(&parsed)) {
    // The span covers the whole text, but its line and column come from where the engine reports
    // the error.
    Span whole{0, text.size(), static_cast<std::uint32_t>(error->line),
               static_cast<std::uint32_t>(error->column)};
    std::vector<SourceDiagnostic> findings;
    findings.push_back(diagnostic_error_owned(
        "vstyle parse error: " + format_style_syntax_error(*error), whole, "E050"));
    return {Stylesheet{}, std::move(findings)};
  }
  const auto& tree = std::get<StyleParseTree>(parsed);
  Reader reader(text);
  // Node 0 is the root. An empty node list has no root, so the reader is skipped and an empty
  // Stylesheet with no findings is returned.
  if (!tree.tree.nodes.empty()) reader.read(StyleParseNode(&tree, 0));
  return std::move(reader).finish();
}

std::string_view style_string_value(StyleParseNode node) {
  for (StyleParseNode child : node.children()) {
    // Returns the inner text as written, with no unescaping. The first `string_inner` child wins.
    if (child.rule() == R::string_inner) return child.text();
  }
  return {};
}

std::optional<double> style_number_value(StyleParseNode node) {
  // For a `number` node the first child's text is read instead of the node's own. A `number` node
  // with no children gives nothing.
  if (node.rule() == R::number) {
    auto inner = node.child(0);
    if (!inner) return std::nullopt;
    return parse_f64(inner->text());
  }
  return parse_f64(node.text());
}

// Each of the two characters must be a hex digit in either case. The largest result is 0xFF, so
// the cast loses nothing; "Ff" gives 255, while "1g" and "abc" give nothing.
std::optional<std::uint8_t> parse_hex_byte(std::string_view text) {
  if (text.size() != 2) return std::nullopt;
  unsigned value = 0;
  for (char c : text) {
    unsigned digit = 0;
    if (c >= '0' && c <= '9') {
      digit = static_cast<unsigned>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<unsigned>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<unsigned>(c - 'A' + 10);
    } else {
      return std::nullopt;
    }
    value = value * 16 + digit;
  }
  return static_cast<std::uint8_t>(value);
}

}  // namespace vorn
