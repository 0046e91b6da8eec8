// Bundle declarations and inline style blocks.
#include <string>

#include "hand_tree.hpp"
#include "syntax/build_bundle.hpp"
#include "syntax/parse_source.hpp"
#include "parse_support.hpp"

#include <gtest/gtest.h>

namespace vorn {
namespace {

using test::span_for;

// One bundle uses every element kind, with two signals blocks, two style blocks (one empty) and
// two metadata blocks, to check how repeats combine and which blanks are dropped.
TEST(BuildBundle, EveryField) {
  constexpr std::string_view text =
      "/// Power  pair. \n"
      "bundle Power(v: Volt = 3.3, i: Ampere,) {\n"
      "  signals {\n"
      "    vcc: power\n"
      "    gnd: ground  sense: input\n"
      "  }\n"
      "  style {\n"
      "    color: #ff0000 ;\n"
      "    label: \"Power Bus\";\n"
      "    width: 0.5mm;  color: blue;\n"
      "  }\n"
      "  metadata {\n"
      "    a: \"1\"\n"
      "  }\n"
      "  signals { en: input }\n"
      "  style { }\n"
      "  metadata {\n"
      "    b: [\"2\"]\n"
      "  }\n"
      "}\n";
  ParseResult result = parse_source(text);
  ASSERT_TRUE(result.diagnostics.empty()) << result.diagnostics[0].message;
  ASSERT_EQ(result.ast.bundles.size(), 1u);
  const BundleDef& bundle = result.ast.bundles[0];

  EXPECT_EQ(bundle.name, "Power");
  // The doc comment loses its slashes and the blanks at its ends, but the double space inside
  // stays.
  EXPECT_EQ(bundle.doc, std::vector<std::string>{"Power  pair."});
  EXPECT_EQ(bundle.span, (Span{0, text.size() - 1, 1, 1}));

  ASSERT_EQ(bundle.params.size(), 2u);
  EXPECT_EQ(bundle.params[0].name, "v");
  EXPECT_EQ(bundle.params[0].type_name, "Volt");
  // A plain decimal with no prefix builds a Float, and the trailing comma after the last parameter
  // raised no diagnostic.
  EXPECT_EQ(bundle.params[0].default_, Expr(Expr::Float{3.3, span_for(text, "3.3")}));
  // Without a default, the parameter's span covers only "i: Ampere", not the comma after it.
  EXPECT_EQ(bundle.params[1], (ParamDef{"i", "Ampere", std::nullopt, span_for(text, "i: Ampere")}));

  // Signals of both blocks, in order.
  std::vector<BundleSignal> signals{
      {"vcc", "power", span_for(text, "vcc: power")},
      {"gnd", "ground", span_for(text, "gnd: ground")},
      {"sense", "input", span_for(text, "sense: input")},
      {"en", "input", span_for(text, "en: input")},
  };
  EXPECT_EQ(bundle.signals, signals);

  // Values lose the blanks around them and nothing else; a repeated name stays twice.
  std::vector<InlineStyleDecl> style{
      {"color", "#ff0000", span_for(text, "color: #ff0000 ;")},
      {"label", "\"Power Bus\"", span_for(text, "label: \"Power Bus\";")},
      {"width", "0.5mm", span_for(text, "width: 0.5mm;")},
      {"color", "blue", span_for(text, "color: blue;")},
  };
  EXPECT_EQ(bundle.style, style);

  // The second metadata block replaces the first.
  ASSERT_TRUE(bundle.metadata);
  EXPECT_EQ(bundle.metadata->fields,
            (std::vector<MetadataField>{{"b", {MetadataValue::List{{"2"}}}}}));
}

TEST(BuildBundle, EmptyBundleHasNothing) {
  ParseResult result = parse_source("bundle B {}\n");
  ASSERT_TRUE(result.diagnostics.empty()) << result.diagnostics[0].message;
  ASSERT_EQ(result.ast.bundles.size(), 1u);
  // "bundle B {}" is 11 bytes, so the span ends at offset 11 and leaves out the newline; every
  // list is empty and there is no metadata.
  EXPECT_EQ(result.ast.bundles[0], (BundleDef{"B", {}, {}, {}, {}, std::nullopt, Span{0, 11, 1, 1}}));
}

// Shapes the grammar never produces: a signal without a name, stray children.
TEST(BuildBundle, HandBuiltShapes) {
  // Offsets: "s" is 0, "input" is 2 to 7 and "k" is 9, and the value node from 11 to 15 covers "
  // v ", so trimming leaves "v".
  constexpr std::string_view text = "s input  k:  v ;";
  LineIndex lines = LineIndex::build(text);
  // The signals block holds a def with no name and a stray identifier before a complete def; the
  // style block holds a complete decl, a stray identifier and a childless decl; the last element
  // has no child.
  ParseTree tree = test::hand_tree(
      text, {{Rule::bundle_def, 0, 16,
              {{Rule::bundle_element, 0, 0,
                {{Rule::bundle_signals_block, 0, 7,
                  {{Rule::bundle_signal_def, 0, 7, {{Rule::electrical_type, 2, 7, {}}}},  // no name
                   {Rule::identifier, 0, 1, {}},
                   {Rule::bundle_signal_def, 0, 7,
                    {{Rule::identifier, 0, 1, {}}, {Rule::electrical_type, 2, 7, {}}}}}}}},
               {Rule::bundle_element, 0, 0,
                {{Rule::bundle_style_block, 9, 16,
                  {{Rule::inline_style_decl, 9, 16,
                    {{Rule::inline_style_name, 9, 10, {}}, {Rule::inline_style_value, 11, 15, {}}}},
                   {Rule::identifier, 0, 1, {}},
                   {Rule::inline_style_decl, 9, 16, {}}}}}},
               {Rule::bundle_element, 0, 0, {}}}}});
  BundleDef bundle = build_bundle(ParseNode(&tree, 0), lines);
  EXPECT_EQ(bundle.signals, (std::vector<BundleSignal>{{"s", "input", Span{0, 7, 1, 1}}}));
  // The childless decl is kept, with an empty name and value and the decl's own span, whereas the
  // nameless signal is dropped.
  EXPECT_EQ(bundle.style, (std::vector<InlineStyleDecl>{{"k", "v", Span{9, 16, 1, 10}},
                                                        {"", "", Span{9, 16, 1, 10}}}));
}

}  // namespace
}  // namespace vorn
