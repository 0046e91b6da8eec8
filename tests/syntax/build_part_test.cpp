// Part declarations: every field from a real text, the accumulate-versus-replace rules of the
// part's blocks, and shapes only hand-built trees have.
#include <string>

#include "hand_tree.hpp"
#include "syntax/build_part.hpp"
#include "syntax/parse_source.hpp"
#include "parse_support.hpp"

#include <gtest/gtest.h>

namespace vorn {
namespace {

using test::span_for;

using Texts = std::vector<std::string>;

TEST(BuildPart, EveryField) {
  constexpr std::string_view text =
      "/// Dual op-amp.\n"
      "///   Rail to rail.  \n"
      "part OPA2 {\n"
      "  params {\n"
      "    gain: Float = 2\n"
      "  }\n"
      "  pins {\n"
      "    inp: input @1 side: left\n"
      "    out: output @4294967296\n"
      "    nc: no_connect\n"
      "  }\n"
      "  pins { vcc: power @ 8 side: top }\n"
      "  symbol: ic(left: 4, right: 4294967296)\n"
      "  footprints {\n"
      "    default: \"SOIC-8\"\n"
      "    alternatives: [\"DIP-8\", \"TSSOP-8\"]\n"
      "  }\n"
      "  metadata {\n"
      "    vendor: \"TI\"\n"
      "    tags: [\"amp\", \"dual\"]\n"
      "    vendor: \"Texas\"\n"
      "  }\n"
      "  units {\n"
      "    A {\n"
      "      pins: [inp, out]\n"
      "      symbol: opamp\n"
      "    }\n"
      "    B {\n"
      "      pins: { p: inp, q: out }\n"
      "      symbol: opamp(n: 2)\n"
      "    }\n"
      "  }\n"
      "}\n";
  ParseResult result = parse_source(text);
  // The streamed message is evaluated only when the assertion fails, so diagnostics[0] is read
  // only when the list is not empty.
  ASSERT_TRUE(result.diagnostics.empty()) << result.diagnostics[0].message;
  ASSERT_EQ(result.ast.parts.size(), 1u);
  const PartDef& part = result.ast.parts[0];

  EXPECT_EQ(part.name, "OPA2");
  // The leading "///" marker is stripped and each doc line is trimmed on both sides, so "///
  // Rail to rail.  " becomes "Rail to rail.".
  EXPECT_EQ(part.doc, (Texts{"Dual op-amp.", "Rail to rail."}));
  // Span ends are exclusive: text.size() - 1 stops before the final newline, so the part ends at
  // its closing brace.
  EXPECT_EQ(part.span, (Span{0, text.size() - 1, 1, 1}));  // from the first doc line

  ASSERT_EQ(part.params.size(), 1u);
  EXPECT_EQ(part.params[0].name, "gain");
  // The third argument of span_for limits the span to that many characters; "2\n" finds the
  // default's digit uniquely, and 1 keeps the digit alone.
  EXPECT_EQ(part.params[0].default_, Expr(Expr::Integer{2, span_for(text, "2\n", 1)}));

  // A pad of 4294967296 (2^32) yields no pad number, while "@ 8" with a space still gives 8; a pin
  // without "@" or "side:" has neither.
  std::vector<PinDef> pins{
      {"inp", "input", 1u, "left", span_for(text, "inp: input @1 side: left")},
      {"out", "output", std::nullopt, std::nullopt, span_for(text, "out: output @4294967296")},
      {"nc", "no_connect", std::nullopt, std::nullopt, span_for(text, "nc: no_connect")},
      // Pins of a second block follow those of the first.
      {"vcc", "power", 8u, "top", span_for(text, "vcc: power @ 8 side: top")},
  };
  EXPECT_EQ(part.pins, pins);

  // The same 4294967296 as a symbol argument keeps the argument but gives it the value 0, rather
  // than dropping it as the pad was dropped.
  EXPECT_EQ(part.symbol, (SymbolDecl{"ic", {{"left", 4}, {"right", 0}},
                                     span_for(text, "symbol: ic(left: 4, right: 4294967296)")}));

  std::size_t fp = text.find("footprints");
  // The span runs from the "footprints" keyword through the first '}' after it; find('}') + 1 - fp
  // is that length.
  EXPECT_EQ(part.footprints,
            (FootprintsDecl{"SOIC-8", {"DIP-8", "TSSOP-8"}, span_for(text, text.substr(fp, text.find('}', fp) + 1 - fp))}));

  ASSERT_TRUE(part.metadata);
  using Text = MetadataValue::Text;
  using List = MetadataValue::List;
  // Fields stay in source order and a repeated key is not merged, so "vendor" appears twice.
  std::vector<MetadataField> fields{{"vendor", {Text{"TI"}}},
                                    {"tags", {List{{"amp", "dual"}}}},
                                    {"vendor", {Text{"Texas"}}}};  // duplicates stay
  EXPECT_EQ(part.metadata->fields, fields);
  std::size_t md = text.find("metadata");
  EXPECT_EQ(part.metadata->span, span_for(text, text.substr(md, text.find('}', md) + 1 - md)));

  // The list form fills only a unit's pin list and the map form only its pin map. "symbol:
  // opamp\n" cut to 13 characters spans unit A's line without matching unit B's "symbol: opamp(n:
  // 2)".
  std::vector<UnitDef> units{
      {"A", {"inp", "out"}, {}, {"opamp", {}, span_for(text, "symbol: opamp\n", 13)}},
      {"B", {}, {{"p", "inp"}, {"q", "out"}}, {"opamp", {{"n", 2}}, span_for(text, "symbol: opamp(n: 2)")}},
  };
  EXPECT_EQ(part.units, units);
}

// What a part keeps of its blocks, in a form that prints.
struct Kept {
  Texts params = {}, pins = {};
  std::string symbol = {};
  std::optional<std::string> footprint = {};
  Texts alternatives = {}, metadata_keys = {}, units = {};
  // Comparison is member by member, so two parts match when every kept list, symbol name and
  // footprint agree.
  bool operator==(const Kept&) const = default;
  // Each list prints bracketed with names separated by spaces, and an absent footprint prints as
  // "-", so a failed EXPECT_EQ shows both sides readably.
  friend std::ostream& operator<<(std::ostream& os, const Kept& k) {
    auto list = [&os](const Texts& texts) {
      os << '[';
      for (const auto& t : texts) os << t << ' ';
      os << "] ";
    };
    list(k.params);
    list(k.pins);
    os << k.symbol << ' ' << k.footprint.value_or("-") << ' ';
    list(k.alternatives);
    list(k.metadata_keys);
    list(k.units);
    return os;
  }
};

// Names are collected in the order the built part holds them. An absent metadata block and an
// empty one both give no keys, which is why the empty case also checks part.metadata directly.
Kept kept(const PartDef& part) {
  Kept k;
  for (const auto& p : part.params) k.params.push_back(p.name);
  for (const auto& p : part.pins) k.pins.push_back(p.name);
  k.symbol = part.symbol.name;
  k.footprint = part.footprints.default_;
  k.alternatives = part.footprints.alternatives;
  if (part.metadata) {
    for (const auto& f : part.metadata->fields) k.metadata_keys.push_back(f.key);
  }
  for (const auto& u : part.units) k.units.push_back(u.name);
  return k;
}

// Parameters and pins of several blocks join; a later symbol, footprints, metadata or units block
// replaces the earlier one whole.
TEST(BuildPart, AccumulateOrReplace) {
  // Each body is wrapped in "part P { ... }" before parsing. In the second footprints case the
  // default "A" is gone because the later block has none, which shows replacement of the whole
  // block rather than field by field.
  struct Case {
    const char* what;
    std::string_view body;
    Kept expected;
  } cases[] = {
      {"empty", "", {}},
      {"two pins blocks", "pins { a: input }\n pins {\n b: output\n c: passive\n}",
       {.pins = {"a", "b", "c"}}},
      {"two params blocks", "params { x: Float }\n params { y: Ohm = 1k }", {.params = {"x", "y"}}},
      {"blocks between pins blocks", "pins { a: input }\n symbol: s\n pins { b: input }",
       {.pins = {"a", "b"}, .symbol = "s"}},
      {"second symbol line", "symbol: first\n symbol: second(n: 1)", {.symbol = "second"}},
      {"second footprints block",
       "footprints {\n default: \"A\"\n alternatives: [\"B\"]\n}\n footprints {\n alternatives: [\"C\"]\n}",
       {.alternatives = {"C"}}},
      {"second metadata block", "metadata {\n k1: \"v\"\n}\n metadata {\n k2: [\"w\"]\n}",
       {.metadata_keys = {"k2"}}},
      {"second units block",
       "units {\n A {\n pins: []\n symbol: s\n}\n}\n units {\n B {\n pins: {}\n symbol: s\n}\n C {\n pins: [x]\n "
       "symbol: s\n}\n}",
       {.units = {"B", "C"}}},
  };
  for (const Case& c : cases) {
    std::string text = "part P {\n";
    text += c.body;
    text += "\n}\n";
    ParseResult result = parse_source(text);
    // diagnostics[0] is read only when this assertion fails, that is, only when the list is not
    // empty.
    ASSERT_TRUE(result.diagnostics.empty()) << c.what << ": " << result.diagnostics[0].message;
    ASSERT_EQ(result.ast.parts.size(), 1u) << c.what;
    const PartDef& part = result.ast.parts[0];
    EXPECT_EQ(kept(part), c.expected) << c.what;
    if (c.body.empty()) {
      // Without the blocks, the symbol and footprints stand for the whole part; no metadata.
      EXPECT_EQ(part.symbol, (SymbolDecl{"", {}, part.span}));
      EXPECT_EQ(part.footprints, (FootprintsDecl{std::nullopt, {}, part.span}));
      EXPECT_FALSE(part.metadata);
    }
  }
}

// Shapes the grammar never produces: doubled quotes, missing children, stray children.
TEST(BuildPart, HandBuiltShapes) {
  using test::HandNode;
  // The tree below points into this text by offsets: the doubled-quote string is 0..5, "x" is
  // 6..7, and the 11-digit number is 8..19.
  constexpr std::string_view text = "\"\"Q\"\" x 99999999999";
  //                                  0    5 6 8
  LineIndex lines = LineIndex::build(text);
  const HandNode quoted{Rule::string_literal, 0, 5, {}};
  const HandNode name{Rule::identifier, 6, 7, {}};
  const HandNode big{Rule::integer, 8, 19, {}};
  // Wraps one block in a part_element with an empty range, as the grammar nests each block of a
  // part.
  auto element = [](HandNode block) { return HandNode{Rule::part_element, 0, 0, {std::move(block)}}; };
  ParseTree tree = test::hand_tree(
      text, {{Rule::part_def, 0, 19,
              {name,  // not a type_name: no name
               {Rule::part_element, 0, 0, {}},
               element({Rule::footprints_block, 0, 19,
                        {{Rule::footprint_default, 0, 5, {quoted}},
                         {Rule::footprint_alternatives, 0, 5, {{Rule::string_list, 0, 5, {quoted, name}}}},
                         {Rule::footprint_alternatives, 0, 5, {{Rule::string_list, 0, 5, {quoted}}}}}}),
               element({Rule::metadata_block, 0, 19,
                        {{Rule::metadata_field, 0, 5, {name}},
                         {Rule::metadata_field, 0, 5, {name, quoted}},
                         {Rule::metadata_field, 0, 5, {quoted, {Rule::string_array, 0, 5, {}}}}}}),
               element({Rule::pins_block, 0, 19,
                        {{Rule::pin_def, 0, 19,
                          {{Rule::pad_number, 8, 19, {big}}, {Rule::pin_side, 0, 5, {}}}}}}),
               element({Rule::symbol_decl, 0, 19,
                        {{Rule::symbol_ref, 0, 19,
                          {{Rule::symbol_params, 0, 19, {{Rule::symbol_param, 0, 19, {}}}}}},
                         {Rule::symbol_ref, 0, 19, {{Rule::symbol_name, 6, 7, {name}}}}}}),
               element({Rule::units_block, 0, 19,
                        {{Rule::unit_def, 0, 19,
                          {quoted,  // not an identifier: no name
                           {Rule::unit_pins, 0, 19,
                            {{Rule::unit_pins_map, 0, 19, {{Rule::unit_pin_binding, 6, 7, {name}}}},
                             {Rule::unit_pins_list, 0, 19, {name, quoted}}}}}}}})}}});
  // build_part is called directly on the part_def node, with no parse; lines gives line and column
  // for the spans.
  PartDef part = build_part(ParseNode(&tree, 0), lines);
  EXPECT_EQ(part.name, "");
  // Every quote of the doubled-quote literal is stripped, leaving "Q".
  EXPECT_EQ(part.footprints.default_, std::optional<std::string>("Q"));
  // Within one footprints block each alternatives line appends, and the identifier in the first
  // list is skipped, giving two "Q"s.
  EXPECT_EQ(part.footprints.alternatives, (Texts{"Q", "Q"}));
  using Text = MetadataValue::Text;
  // A field with only a key gets empty text. A field whose first child is a string, not an
  // identifier, gets an empty key. An empty string_array gives an empty list.
  std::vector<MetadataField> fields{{"x", {Text{""}}}, {"x", {Text{"Q"}}}, {"", {MetadataValue::List{}}}};
  EXPECT_EQ(part.metadata->fields, fields);
  // The pad number is too large to be kept and the side node is empty, so neither is set; name and
  // kind stay empty. The span is the pin_def's 0..19.
  EXPECT_EQ(part.pins, (std::vector<PinDef>{{"", "", std::nullopt, std::nullopt, Span{0, 19, 1, 1}}}));
  // Only the first symbol_ref counts; an argument without name or value is empty and 0.
  EXPECT_EQ(part.symbol, (SymbolDecl{"", {{"", 0}}, Span{0, 19, 1, 1}}));
  ASSERT_EQ(part.units.size(), 1u);
  // The unit's string child gives no name. Only the identifier of the pin list counts, and a
  // binding whose only child is "x" maps "x" to the empty text. With no symbol the unit's symbol
  // takes the unit's span.
  EXPECT_EQ(part.units[0], (UnitDef{"", {"x"}, {{"x", ""}}, {"", {}, Span{0, 19, 1, 1}}}));
}

}  // namespace
}  // namespace vorn
