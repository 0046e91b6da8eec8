// ".vstyle" stylesheets: their grammar (run on the PEG engine) and the reader that turns a parse
// into a Stylesheet with its findings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "generated/style_rules.hpp"
#include "model/stylesheet.hpp"
#include "peg/node_view.hpp"
#include "syntax/diagnostic.hpp"

namespace vorn {

// `StyleGrammarRule`, `style_rule_count` and `style_rule_names` are generated from stylesheet.peg
// at build time.

std::string_view style_rule_name(StyleGrammarRule rule);

// The loaded stylesheet grammar; loaded once, shared by all threads.
const peg::Grammar& style_grammar();

// The nodes of one stylesheet parse, and a view of one of them.
using StyleParseTree = peg::TextTree;
using StyleParseNode = peg::NodeView<StyleGrammarRule>;

// Runs the grammar from `stylesheet` over the whole text. Error rule ids are StyleGrammarRule values.
std::variant<StyleParseTree, peg::Error> parse_style_text(std::string_view text);

// The standard six-line text of a stylesheet syntax error.
std::string format_style_syntax_error(const peg::Error& error);

// Reads a stylesheet. After a syntax error the Stylesheet is empty and the one finding is "E050".
std::pair<Stylesheet, std::vector<SourceDiagnostic>> parse_stylesheet(std::string_view text);

// The text of a `string_literal` node's first `string_inner` child as written, or "" without one.
std::string_view style_string_value(StyleParseNode node);

// A `number` node's first child (or any other node's own text) read as a 64-bit float.
std::optional<double> style_number_value(StyleParseNode node);

// A two-character hexadecimal text read as 0 to 255.
std::optional<std::uint8_t> parse_hex_byte(std::string_view text);

}  // namespace vorn
