// One whole circuit module that uses every element of the module core: it must parse, hold every
// element kind, and give the instances, connection statements and chains, notes and ports exactly
// the spans their rules define.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "module_support.hpp"

namespace vorn::test::module {
namespace {

// Byte offset of a 1-based line and column in an ASCII text.
std::uint64_t offset_of(const std::string& text, std::uint64_t line, std::uint64_t column) {
  std::uint64_t offset = 0;
  for (std::uint64_t l = 1; l < line; ++l) offset = text.find('\n', offset) + 1;
  return offset + column - 1;
}

// Expected node: the 1-based line and column of its first byte and its exact text. The end offset
// is derived from the text's length.
struct Span {
  std::uint64_t line;
  std::uint64_t column;
  std::string text;
};

// Each test gets its own parse of the circuit fixture. nodes_of and expect_spans read that tree
// and the text it came from.
class CircuitFixture : public ::testing::Test {
 protected:
  // A fatal failure in SetUp keeps the test body from running, so bodies can rely on text_ being
  // non-empty and on tree_ holding its parse.
  void SetUp() override {
    text_ = read_fixture("module/circuit.vorn");
    ASSERT_FALSE(text_.empty());
    auto result = GrammarParser::parse(Rule::file, text_);
    // On a syntax error the formatted report becomes the failure message. FAIL returns at once, so
    // std::get is never reached with the error alternative.
    if (auto* error = std::get_if<SyntaxError>(&result)) FAIL() << format_syntax_error(*error);
    tree_ = std::get<ParseTree>(std::move(result));
  }

  // Scans the whole node array in index order, so the result follows storage order. Each ParseNode
  // holds a pointer to tree_ and an index, so it stays usable only while this fixture lives.
  std::vector<ParseNode> nodes_of(Rule rule) const {
    std::vector<ParseNode> out;
    for (std::uint32_t i = 0; i < tree_.tree.nodes.size(); ++i) {
      ParseNode node(&tree_, i);
      if (node.rule() == rule) out.push_back(node);
    }
    return out;
  }

  // Found nodes and wanted spans are paired by position, so each want list must follow the order
  // nodes_of returns. ASSERT_EQ on the counts stops the check before either vector is indexed past
  // its end.
  void expect_spans(Rule rule, const std::vector<Span>& want) const {
    SCOPED_TRACE(std::string(rule_name(rule)));
    auto got = nodes_of(rule);
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
      SCOPED_TRACE(i);
      // Start, end and text are checked separately, so a failure tells whether the start moved,
      // the length changed or the bytes differ.
      std::uint64_t start = offset_of(text_, want[i].line, want[i].column);
      EXPECT_EQ(got[i].start(), start);
      EXPECT_EQ(got[i].end(), start + want[i].text.size());
      EXPECT_EQ(got[i].text(), want[i].text);
    }
  }

  std::string text_;
  ParseTree tree_;
};

// Checks the same fixture text read in SetUp with expect_paths_agree; this test does not use the
// parsed tree.
TEST_F(CircuitFixture, ParsesTheSameOnBothEnginePaths) { expect_paths_agree(text_); }

// The single module must span from offset 0 to just past the last '}' in the file, leaving only
// trailing bytes after that brace outside it.
TEST_F(CircuitFixture, ModuleShape) {
  ASSERT_EQ(nodes_of(Rule::module_def).size(), 1u);
  ParseNode module = nodes_of(Rule::module_def)[0];
  EXPECT_EQ(module.start(), 0u);
  EXPECT_EQ(module.end(), text_.rfind('}') + 1);
  // Each child adds its rule name, a module_element adds ':' and its first child's rule, and every
  // entry ends in a space, so the expected string ends with one too.
  std::string children;
  for (ParseNode child : module.children()) {
    children += rule_name(child.rule());
    if (child.rule() == Rule::module_element) {
      children += ':';
      children += rule_name((*child.children().begin()).rule());
    }
    children += ' ';
  }
  EXPECT_EQ(children,
            "doc_comment doc_comment type_name module_element:ports_block module_element:module_style_block "
            "module_element:nets_block module_element:instances_block module_element:connections_block "
            "module_element:bundles_block module_element:notes_block ");
}

TEST_F(CircuitFixture, UsesEveryElementKind) {
  const Rule kinds[] = {
      Rule::port_side_spec, Rule::bundle_type_ref, Rule::module_style_id_selector,
      Rule::module_style_universal_selector, Rule::module_style_type_selector, Rule::net_def_body,
      Rule::net_def_symbol_entry, Rule::net_def_label_only_entry, Rule::symbol_template_params,
      Rule::instance_def, Rule::instance_params, Rule::place_prop, Rule::pin_anchor, Rule::instance_anchor,
      Rule::abs_anchor, Rule::anchor_prop, Rule::mirror_prop, Rule::rot_prop, Rule::lock_prop, Rule::expand_prop,
      Rule::nc_all, Rule::nc_pin_list, Rule::show_pin_labels_prop, Rule::pin_overrides_prop, Rule::inline_note_prop,
      Rule::inline_style_block, Rule::unit_override_block, Rule::unit_override, Rule::net_tap_instance,
      Rule::net_tap_body, Rule::net_tap_symbol_entry, Rule::net_tap_label_offset_entry, Rule::block_instance,
      Rule::block_primitive_body, Rule::flow_node_instance, Rule::connection_chain, Rule::connection_chain_eq,
      Rule::via_clause, Rule::bulk_endpoint, Rule::bus_endpoint, Rule::array_pin_ref, Rule::instance_pin_ref,
      Rule::bare_name, Rule::note_raw_block, Rule::visible_prop,
  };
  // Each kind only has to occur at least once. Its rule name goes into the failure message to name
  // any kind that is missing.
  for (Rule kind : kinds) EXPECT_FALSE(nodes_of(kind).empty()) << rule_name(kind);
  std::vector<std::string> net_names;
  // Net names are collected in node order with duplicates kept, so GND and +5V each appear twice
  // in the expected list.
  for (ParseNode node : nodes_of(Rule::net_name_token)) net_names.emplace_back(node.text());
  EXPECT_EQ(net_names, (std::vector<std::string>{"+5V", "-12V", "GND", "sig_a", "GND", "+5V"}));
}

TEST_F(CircuitFixture, PortSpans) {
  // A port span takes a trailing comment and the blanks before a following port on the same line.
  // The last two entries are the ports inside the block instance's own ports block, the second
  // keeping the blank before its closing brace.
  expect_spans(Rule::port_def, {
                                   {5, 5, "vin: power in left.1"},
                                   {6, 5, "vout: power out right.1 // regulated"},
                                   {7, 5, "ctl: input in top . 1 2"},
                                   {8, 5, "bus: I2C inout"},
                                   {9, 5, "fault: open_collector out  "},
                                   {9, 32, "en: input in"},
                                   {37, 15, "i: input in  "},
                                   {37, 28, "o: output out "},
                               });
}

TEST_F(CircuitFixture, InstanceSpans) {
  // Only three nodes are instance_def. Net taps, the block and the flow node are counted under
  // their own rules below. u1's span runs over its unit-override block to the closing brace three
  // lines further on.
  expect_spans(Rule::instance_def,
               {
                   {28, 5,
                    "u1: LM324(gain: 2 * 10k, label: \"amp\") place: (0, -10) anchor: out mirror: horizontal rot: 90 "
                    "lock: layout_locked expand: true nc: [p3, p4] show_pin_labels: false pins: { a: in_p,, b: in_n } "
                    "note: \"main amp\" style { color: #00ff00; } {\n"
                    "      a: place: u2.p1(5, 5) rot: 180 // first unit\n"
                    "      b: place: u2(10, 0)\n"
                    "    }"},
                   {32, 5, "u2: R(r: 10k, p: 0.25,) nc: all // pull-up"},
                   {33, 5, "u3: C"},
               });
  expect_spans(Rule::unit_override, {
                                        {29, 7, "a: place: u2.p1(5, 5) rot: 180"},
                                        {30, 7, "b: place: u2(10, 0)"},
                                    });
  expect_spans(Rule::net_tap_instance, {
                                           {34, 5, "gnd1: net GND { symbol: gnd_sym, label_offset: (0.5, -1) } rot: 270"},
                                           {35, 5, "vcc1: net+5V"},
                                       });
  expect_spans(Rule::block_instance, {
                                         {36, 5,
                                          "amp: block(kind: \"amplifier\", label: amp_label,) {\n"
                                          "      ports { i: input in  o: output out }\n"
                                          "    } lock: group_locked"},
                                     });
  expect_spans(Rule::flow_node_instance,
               {
                   {39, 5, "start: flow_node(kind: start, text: \"Power on\") place: (0, 0)"},
               });
}

TEST_F(CircuitFixture, ConnectionSpans) {
  // A connection_stmt takes its via and note clauses but not a trailing comment.
  expect_spans(Rule::connection_stmt, {
                                          {42, 5, "u1.out -> u2.a -> vout // output path"},
                                          {43, 5, "u1.d[3] -> u3.b via: (10, 20), (-5, 0) note: \"routed\""},
                                          {44, 5, "u1.data[0:7] -> [u2, u3,].gnd"},
                                          {45, 5, "vin -> u1.vcc via: (1, 1)"},
                                          {48, 5, "bus == u1.i2c == u2 . i2c"},
                                          {49, 5, "u3.bus == bus note: \"link\""},
                                      });
  // A chain ends before any via or note clause and keeps the blank in front of it, as in "u1.d[3]
  // -> u3.b ". A chain with nothing after it ends at its last endpoint.
  expect_spans(Rule::connection_chain, {
                                           {42, 5, "u1.out -> u2.a -> vout"},
                                           {43, 5, "u1.d[3] -> u3.b "},
                                           {44, 5, "u1.data[0:7] -> [u2, u3,].gnd"},
                                           {45, 5, "vin -> u1.vcc "},
                                       });
  expect_spans(Rule::connection_chain_eq, {
                                              {48, 5, "bus == u1.i2c == u2 . i2c"},
                                              {49, 5, "u3.bus == bus "},
                                          });
  // The first via starts at column 21 because four spaces and "u1.d[3] -> u3.b " take 20 bytes.
  // The second starts at column 19, after four spaces and "vin -> u1.vcc ".
  expect_spans(Rule::via_clause, {
                                     {43, 21, "via: (10, 20), (-5, 0)"},
                                     {45, 19, "via: (1, 1)"},
                                 });
}

TEST_F(CircuitFixture, NoteSpans) {
  // Notes with hints end just after their line break. n3, which has no hints, also takes the next
  // line's two-space indentation.
  expect_spans(Rule::note_def, {
                                   {52, 5, "n1: note \"Check the rail\" place: (100, 20) visible: false\n"},
                                   {53, 5,
                                    "n2: note [Raw text with a \\] bracket,\n"
                                    "      a second line // not a comment\n"
                                    "      and \"quotes\"]\n"
                                    "      rot: 90 lock: unlocked\n"},
                                   {57, 5, "n3: note \"third\"\n  "},
                               });
  // The raw block starts at column 14, after the 13 bytes of "    n2: note ". It ends at the first
  // bracket not escaped by a backslash, so the comment-like text and the quotes belong to it.
  expect_spans(Rule::note_raw_block, {
                                         {53, 14,
                                          "[Raw text with a \\] bracket,\n"
                                          "      a second line // not a comment\n"
                                          "      and \"quotes\"]"},
                                     });
}

}  // namespace
}  // namespace vorn::test::module
