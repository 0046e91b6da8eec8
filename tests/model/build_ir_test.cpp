/*
 * Tests the step that turns source into IR: text goes through parse_source and then build_ir, and
 * lower_part and parse_pin_type are also called directly on hand-built syntax nodes. They check
 * how parts, metadata, pin types and sides, parameter defaults and operation failures are lowered,
 * and which findings come out in which order. They also check the pin alias pass on modules, both
 * directly through resolve_module_pin_aliases and as part of build_ir, and the releasing form of
 * build_ir. The last test lowers every standard library file on disk.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "model/build_ir.hpp"
#include "model/lower_part.hpp"
#include "model/pin_aliases.hpp"
#include "syntax/parse_source.hpp"
#include "syntax/span.hpp"

namespace vorn {
namespace {

// The streamed message is built only when the expectation fails, so front() is read only when at
// least one diagnostic exists. Lowering still goes ahead after a parse finding, letting the test's
// own checks report as well.
IrFile lower_text(std::string_view text) {
  ParseResult parsed = parse_source(text);
  EXPECT_TRUE(parsed.diagnostics.empty()) << parsed.diagnostics.front().message;
  return build_ir(parsed.ast, text);
}

// One part uses every block and a second part uses the minimum. Each is compared field by field
// against an IrPart written out in full.
TEST(BuildIr, LowersEveryPieceOfAPart) {
  IrFile ir = lower_text(R"(
part Amp {
    params {
        gain: Float = 2.0
        rf: Ohm = 4.7k
        tag: String
    }
    pins {
        inp: input @1 side: left
        out: output @2 side: right
        vcc: power side: top
        gnd: ground @4
        oc: open_collector @5 side: bottom
    }
    symbol: ic(left: 2, right: 3)
    footprints {
        default: "SOIC-8"
        alternatives: ["DIP-8", "MSOP-8"]
    }
    metadata {
        manufacturer: "ACME"
        categories: ["ic", "amp"]
    }
    units {
        A {
            pins: { inp: in_a, out: out_a }
            symbol: op_amp(n: 1)
        }
        PWR {
            pins: [vcc, gnd]
            symbol: op_amp_power
        }
    }
}
part Bare {
    pins {
        a: passive
    }
    symbol: generic
}
)");
  EXPECT_TRUE(ir.diagnostics.empty());
  ASSERT_EQ(ir.parts.size(), 2u);

  // A pin without @ gets a nullopt number, and a pin without side: gets PinSide::None. A parameter
  // without a default gets nullopt. Unit A's map form fills the pin renames and leaves the pin
  // list empty, while PWR's list form does the opposite.
  IrPart amp{
      "Amp",
      {{"gain", NamedValue{"gain", TypedValue{TypedValue::Float{2.0}}}, ParamType::Float},
       {"rf", NamedValue{"rf", TypedValue{TypedValue::Quantity{4.7, 5}}}, ParamType::Ohm},
       {"tag", std::nullopt, ParamType::String}},
      {{"inp", 1, PinSide::Left, PinType::Input},
       {"out", 2, PinSide::Right, PinType::Output},
       {"vcc", std::nullopt, PinSide::Top, PinType::Power},
       {"gnd", 4, PinSide::None, PinType::Ground},
       {"oc", 5, PinSide::Bottom, PinType::OpenCollector}},
      {"ic", {{"left", 2}, {"right", 3}}},
      {"SOIC-8", {"DIP-8", "MSOP-8"}},
      PartMetadata{"ACME", std::nullopt, std::nullopt, std::nullopt, {}, {"ic", "amp"}},
      {{"A", {}, {{"inp", "in_a"}, {"out", "out_a"}}, {"op_amp", {{"n", 1}}}},
       {"PWR", {"vcc", "gnd"}, {}, {"op_amp_power", {}}}},
  };
  EXPECT_EQ(ir.parts[0], amp);

  // With no params, footprints or metadata block, these fields stay empty, and metadata is nullopt
  // rather than an empty PartMetadata.
  IrPart bare{"Bare", {}, {{"a", std::nullopt, PinSide::None, PinType::Passive}}, {"generic", {}}, {}, std::nullopt,
              {}};
  EXPECT_EQ(ir.parts[1], bare);
}

// Each key accepts only its own value form. A list for a text key, or text for a list key, is
// dropped without a finding. For the same key the last value of the right form wins, and keys are
// matched exactly, case included.
TEST(BuildIr, MetadataKeysTakeOnlyTheirOwnValueForm) {
  using Text = MetadataValue::Text;
  using List = MetadataValue::List;
  struct Case {
    const char* name;
    std::vector<MetadataField> fields;
    PartMetadata expected;
  };
  const Case cases[] = {
      {"EmptyBlock", {}, {}},
      {"TextsSetTextFields",
       {{"manufacturer", {Text{"M"}}}, {"mpn", {Text{"P"}}}, {"datasheet", {Text{"D"}}},
        {"description", {Text{"X"}}}},
       {"M", "P", "D", "X", {}, {}}},
      {"ListsSetListFields",
       {{"alternatives", {List{{"a", "b"}}}}, {"categories", {List{{"c"}}}}},
       {std::nullopt, std::nullopt, std::nullopt, std::nullopt, {"a", "b"}, {"c"}}},
      {"ListForTextFieldIgnored", {{"manufacturer", {List{{"M"}}}}, {"description", {List{}}}}, {}},
      {"TextForListFieldIgnored", {{"categories", {Text{"c"}}}, {"alternatives", {Text{"a"}}}}, {}},
      {"LaterValueWins",
       {{"mpn", {Text{"first"}}}, {"categories", {List{{"x", "y"}}}}, {"mpn", {Text{"second"}}},
        {"categories", {List{{"z"}}}}, {"mpn", {List{{"ignored"}}}}},
       {std::nullopt, "second", std::nullopt, std::nullopt, {}, {"z"}}},
      {"OtherAndCapitalisedKeysIgnored", {{"vendor", {Text{"v"}}}, {"Manufacturer", {Text{"M"}}}}, {}},
  };
  for (const Case& c : cases) {
    PartDef part;
    // Only the field list matters here, and the block's second member is left empty.
    part.metadata = MetadataBlock{c.fields, {}};
    std::vector<SourceDiagnostic> diagnostics;
    IrPart ir = lower_part(part, diagnostics);
    ASSERT_TRUE(ir.metadata.has_value()) << c.name;
    EXPECT_EQ(*ir.metadata, c.expected) << c.name;
    EXPECT_TRUE(diagnostics.empty()) << c.name;
  }

  std::vector<SourceDiagnostic> diagnostics;
  // Without any metadata block the result is nullopt. The EmptyBlock case above gives a value
  // instead, with every field empty.
  EXPECT_FALSE(lower_part(PartDef{}, diagnostics).metadata.has_value());
}

// A pin type that is not an exact lower-case keyword drops the whole pin and records E100 at the
// pin's span, which is why b is missing. A side word that is not exact falls back to PinSide::None
// with no finding. An unknown parameter type drops the parameter with E102.
TEST(BuildIr, PinTypesAndSidesAreExactLowerCaseWords) {
  constexpr Span kBadType{20, 30, 3, 5};
  constexpr Span kBadParam{5, 12, 2, 5};
  PartDef part;
  part.name = "P";
  part.params = {{"v", "volt", std::nullopt, kBadParam}};
  part.pins = {
      {"a", "passive", 1, "left", {}},
      {"b", "Input", 2, "left", kBadType},
      {"c", "no_connect", std::nullopt, "Left", {}},
      {"d", "bidirectional", 3, "middle", {}},
      {"e", "input", std::nullopt, "bottom", {}},
      {"f", "output", std::nullopt, "BOTTOM", {}},
  };
  // The AST is built by hand and the source text is empty, so the spans in the findings are the
  // ones set above.
  IrFile ir = build_ir(AstFile{std::nullopt, {}, {part}, {}, {}, {}}, "");
  ASSERT_EQ(ir.parts.size(), 1u);
  std::vector<IrPin> expected{
      {"a", 1, PinSide::Left, PinType::Passive},
      {"c", std::nullopt, PinSide::None, PinType::NoConnect},
      {"d", 3, PinSide::None, PinType::Bidirectional},
      {"e", std::nullopt, PinSide::Bottom, PinType::Input},
      {"f", std::nullopt, PinSide::None, PinType::Output},
  };
  EXPECT_EQ(ir.parts[0].pins, expected);
  EXPECT_TRUE(ir.parts[0].params.empty());
  // Parameter findings come before the pin findings of the same part.
  std::vector<SourceDiagnostic> diagnostics{
      diagnostic_error("unknown parameter type: volt", kBadParam, "E102"),
      diagnostic_error("unknown electrical type: Input", kBadType, "E100"),
  };
  EXPECT_EQ(ir.diagnostics, diagnostics);
}

// The PinType values are expected to be 0 to 7 in this keyword order. parse_pin_type returns a
// variant that holds a PinType on success.
TEST(BuildIr, PinTypeKeywordsInOrder) {
  const char* keywords[] = {"input",  "output",        "passive",        "power",
                            "ground", "bidirectional", "open_collector", "no_connect"};
  for (std::uint8_t k = 0; k < 8; ++k) {
    auto type = parse_pin_type(keywords[k], {});
    ASSERT_TRUE(std::holds_alternative<PinType>(type)) << keywords[k];
    EXPECT_EQ(static_cast<std::uint8_t>(std::get<PinType>(type)), k);
  }
}

TEST(BuildIr, PartDefaultsSeeNoSiblingParameter) {
  IrFile ir = lower_text("part P {\n  params {\n    R1: Ohm = 1k\n    R2: Ohm = R1 * 2\n  }\n  symbol: r\n}\n");
  ASSERT_EQ(ir.parts.size(), 1u);
  ASSERT_EQ(ir.parts[0].params.size(), 2u);
  EXPECT_TRUE(ir.parts[0].params[0].default_.has_value());
  EXPECT_FALSE(ir.parts[0].params[1].default_.has_value());
  ASSERT_EQ(ir.diagnostics.size(), 1u);
  EXPECT_EQ(ir.diagnostics[0].message, "undefined parameter reference: R1");
  EXPECT_EQ(ir.diagnostics[0].code, "E300");
  EXPECT_EQ(ir.diagnostics[0].span.line, 4u);
  EXPECT_EQ(ir.diagnostics[0].span.column, 15u);  // at the name, not the product
}

// A failing operation is reported at the span of the whole sum or product it belongs to.
TEST(BuildIr, OperationFailuresSpanTheWholeChain) {
  // The expected findings come in parameter order, one for each failing chain. For c only the
  // product "4 / 2 * \"s\"" is spanned, not the sum around it, because the failing operation
  // belongs to the product.
  const std::string text =
      "part P {\n  params {\n    a: Ohm = 1k + 500\n    b: Float = 2 * 3 + \"s\" - 1\n"
      "    c: Float = 1 + 4 / 2 * \"s\"\n  }\n  symbol: r\n}\n";
  IrFile ir = lower_text(text);
  struct Expected {
    std::string_view chain;
    const char* message;
  };
  const Expected expected[] = {
      {"1k + 500", "incompatible types for addition/subtraction"},
      {"2 * 3 + \"s\" - 1", "incompatible types for addition/subtraction"},
      {"4 / 2 * \"s\"", "incompatible types for multiplication"},
  };
  ASSERT_EQ(ir.diagnostics.size(), 3u);
  for (std::size_t k = 0; k < 3; ++k) {
    // Each chain string occurs once in the text, so find gives its byte offset. The span must run
    // from there to the end of the chain.
    const std::size_t start = text.find(expected[k].chain);
    EXPECT_EQ(ir.diagnostics[k].message, expected[k].message);
    EXPECT_EQ(ir.diagnostics[k].code, "E302");
    EXPECT_EQ(ir.diagnostics[k].span.start, start) << expected[k].chain;
    EXPECT_EQ(ir.diagnostics[k].span.end, start + expected[k].chain.size()) << expected[k].chain;
  }
}

// Small builders for the alias tests: plain pin endpoints, indexed array-pin endpoints, instances
// with pin overrides, and connections.
NetNode pin(std::string_view instance, std::string_view name) {
  return NetNode{NetNode::InstancePin{SharedText(instance), SharedText(name)}};
}
NetNode element(std::string_view instance, std::string_view name, std::uint32_t index) {
  return NetNode{NetNode::InstanceArrayPin{SharedText(instance), SharedText(name), index}};
}
IrInstance instance(std::string name, std::map<std::string, std::string> overrides) {
  IrInstance inst;
  inst.name = std::move(name);
  inst.pin_overrides = std::move(overrides);
  return inst;
}
IrConnection connection(std::vector<NetNode> from, std::vector<NetNode> to) {
  IrConnection c;
  c.from = std::move(from);
  c.to = std::move(to);
  return c;
}

TEST(PinAliases, EndpointsNamingAnAliasTakeThePinName) {
  IrModule module;
  module.instances = {
      instance("U1", {{"VCC", "VIN"}}),
      instance("U2", {{"A", "X"}, {"X", "Y"}}),
      instance("U3", {{"P", "OLD"}}),
      instance("U3", {{"Q", "NEW"}}),  // the later instance decides for the name
      instance("U4", {{"D", "DATA"}}),
      instance("U4", {}),  // no overrides: the earlier entry stays
      instance("U6", {{"B2", "SHARED"}, {"A9", "SHARED"}, {"C1", "SHARED"}}),
  };
  module.connections = {
      connection({pin("U1", "VIN"), pin("U1", "VCC")}, {pin("U2", "X"), pin("U2", "Y")}),
      connection({pin("U3", "OLD"), pin("U3", "NEW")}, {element("U4", "DATA", 3), pin("U5", "VIN")}),
      connection({NetNode{NetNode::Port{SharedText("VIN")}}, NetNode{NetNode::Net{SharedText("DATA")}}},
                 {NetNode{NetNode::InstanceBundleSignal{SharedText("U1"), SharedText("VIN"), SharedText("VIN")}}}),
      connection({pin("U6", "SHARED")}, {element("U6", "SHARED", 0)}),
  };
  module.bundle_connections = {connection({pin("U1", "VIN")}, {pin("U4", "DATA")})};
  const std::vector<IrConnection> bundles_before = module.bundle_connections;

  // Ports, nets and bundle signals are not pin endpoints, so the third connection must come out
  // unchanged, and bundle_connections must not be touched at all.
  resolve_module_pin_aliases(module);

  std::vector<IrConnection> expected{
      // U2's X is itself a pin with an alias, so it is never rewritten; its alias Y is.
      connection({pin("U1", "VCC"), pin("U1", "VCC")}, {pin("U2", "X"), pin("U2", "X")}),
      connection({pin("U3", "OLD"), pin("U3", "Q")}, {element("U4", "D", 3), pin("U5", "VIN")}),
      module.connections[2],
      // Pins sharing an alias: the first in pin-name order takes it.
      connection({pin("U6", "A9")}, {element("U6", "A9", 0)}),
  };
  EXPECT_EQ(module.connections, expected);
  EXPECT_EQ(module.bundle_connections, bundles_before);
}

// The pass runs on lowered modules: electrical connections see pin names, bundle links the aliases.
TEST(PinAliases, BuildIrRenamesAliasedEndpointsOfConnectionsOnly) {
  // U1 renames VCC to VIN, so in connections U1.VIN resolves to U1.VCC. U2.VIN is not an alias of
  // U2, so it stays as written.
  IrFile ir = lower_text(R"(
part Reg {
    pins {
        VCC: power @1
        VOUT: output @2
    }
    symbol: reg
}
module M {
    instances {
        U1: Reg pins: {VCC: VIN}
        U2: Reg
    }
    connections {
        U1.VIN -> U2.VCC
        U1.VOUT -> U2.VIN
    }
    bundles {
        U1.VIN -> U2.VCC
    }
}
)");
  ASSERT_EQ(ir.modules.size(), 1u);
  // Each connection is reduced to "first from -> first to" in node_display form.
  auto render = [](const std::vector<IrConnection>& connections) {
    std::vector<std::string> out;
    for (const IrConnection& c : connections) {
      out.push_back(node_display(c.from.at(0)) + " -> " + node_display(c.to.at(0)));
    }
    return out;
  };
  EXPECT_EQ(render(ir.modules[0].connections), (std::vector<std::string>{"U1.VCC -> U2.VCC", "U1.VOUT -> U2.VIN"}));
  EXPECT_EQ(render(ir.modules[0].bundle_connections), (std::vector<std::string>{"U1.VIN -> U2.VCC"}));
}

// With no overrides the module must compare equal to its copy, and no aliases are collected.
TEST(PinAliases, ModuleWithoutOverridesIsLeftAlone) {
  IrModule module;
  module.instances = {instance("U1", {})};
  module.connections = {connection({pin("U1", "A")}, {pin("U1", "B")})};
  IrModule before = module;
  resolve_module_pin_aliases(module);
  EXPECT_EQ(module, before);
  EXPECT_TRUE(collect_pin_aliases(module).empty());
}

// The releasing form lowers what build_ir lowers, findings included, and lets go of each module's
// statements and of nothing else, each module's before the next module is lowered; the steps that
// read statements (notes, flow nodes named in a connection, the bundles block) see them before they
// go.
TEST(BuildIr, ReleasingFormFreesOnlyTheStatements) {
  // The text is built to produce findings (E100, E201 and E_BD_001), notes, a flow node named in a
  // connection, and a bundles block. This checks that releasing the statements does not change
  // what the lowering steps read.
  const std::string text = R"(part R {
    pins {
        p1: passive
        p2: passive
    }
    symbol: r
}
module Top {
    ports {
        b: nonsense in
    }
    instances {
        R1: R note: "inline"
    }
    connections {
        R1.p1 -> R1.p2 note: "first"
        R1.D[0:3] -> R1.E[0:4]
    }
}
module Flow {
    instances {
        r1: R
        F1: flow_node(shape: start)
    }
    connections {
        r1.p1 -> F1 note: "second"
    }
    bundles {
        r1.p1 -> r1.p2
    }
}
)";
  ParseResult parsed = parse_source(text);
  ASSERT_TRUE(parsed.diagnostics.empty());
  const IrFile expected = build_ir(parsed.ast, text);
  std::vector<std::string> codes;
  for (const SourceDiagnostic& finding : expected.diagnostics) codes.push_back(finding.code.value_or(""));
  EXPECT_EQ(codes, (std::vector<std::string>{"E100", "E201", "E_BD_001"}));
  // rest is the AST that should be left afterwards: connections and bundle connections are
  // cleared, and everything else is the same.
  AstFile rest = parsed.ast;
  for (ModuleDef& module : rest.modules) {
    module.connections.clear();
    module.bundle_connections.clear();
  }
  std::vector<std::string> shown;  // each module's name and index, its statements left, the second's
  // The callback runs once for each lowered module. At that moment it records the module's own
  // remaining connections and those of module 1. "Top 0 0 1" shows Top's statements already freed
  // while Flow's are still there. "Flow 1 0 0" shows Flow's freed after it was lowered.
  const IrFile released = build_ir_releasing_statements(parsed.ast, text, [&](IrModule& module, std::size_t index) {
    shown.push_back(module.name + " " + std::to_string(index) + " " +
                    std::to_string(parsed.ast.modules[index].connections.size()) + " " +
                    std::to_string(parsed.ast.modules[1].connections.size()));
  });
  EXPECT_EQ(shown, (std::vector<std::string>{"Top 0 0 1", "Flow 1 0 0"}));
  // The IR, findings included, must equal that of plain build_ir.
  EXPECT_EQ(released, expected);
  EXPECT_EQ(parsed.ast, rest);
}

// Every library of the built-in standard library lowers without a finding.
TEST(BuildIr, StandardLibraryPartsLowerCleanly) {
  // Each .vlib file must parse without findings and lower with no finding. It must give one part
  // per parsed part, none of them empty, and keep each part's pin count. A directory with no .vlib
  // files fails through the final count check.
  const std::filesystem::path dir = std::filesystem::path(VORN_SOURCE_DIR) / "stdlib" / "parts";
  std::size_t libraries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().extension() != ".vlib") continue;
    ++libraries;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string text = buffer.str();
    ParseResult parsed = parse_source(text);
    EXPECT_TRUE(parsed.diagnostics.empty()) << entry.path();
    IrFile ir = build_ir(parsed.ast, "");
    EXPECT_EQ(ir.parts.size(), parsed.ast.parts.size()) << entry.path();
    EXPECT_FALSE(ir.parts.empty()) << entry.path();
    for (const SourceDiagnostic& d : ir.diagnostics) {
      ADD_FAILURE() << entry.path() << ": " << d.code.value_or("") << " " << d.message;
    }
    for (std::size_t k = 0; k < ir.parts.size(); ++k) {
      EXPECT_EQ(ir.parts[k].pins.size(), parsed.ast.parts[k].pins.size()) << ir.parts[k].name;
    }
  }
  EXPECT_GT(libraries, 0u);
}

}  // namespace
}  // namespace vorn
