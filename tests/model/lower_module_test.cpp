// Whole modules lowered through parse_source and build_ir: ports, parameters, instances and the
// findings of the first steps, in order.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/build_ir.hpp"
#include "model/lower_instances.hpp"
#include "model/lower_ports.hpp"
#include "model_support.hpp"

// After the project headers: <signal.h>, pulled in by gtest, defines a macro `si_value`.
#include <gtest/gtest.h>

namespace vorn {
namespace {

using test::render;
using test::span_for;

// The design model of `text`, which must parse without findings. `edit` may first change the
// syntax tree where the grammar rules a value out.
IrFile lowered(std::string_view text, bool with_text = true, void (*edit)(AstFile&) = nullptr) {
  ParseResult parsed = parse_source(text);
  // The streamed message, and with it diagnostics[0], is only evaluated when the check fails, and
  // it fails only when there is at least one finding.
  EXPECT_TRUE(parsed.diagnostics.empty()) << text << "\n" << parsed.diagnostics[0].message;
  // The edit runs between parsing and build_ir, so a test can put in words or numbers the grammar
  // would reject and see how lowering handles them.
  if (edit != nullptr) edit(parsed.ast);
  // When with_text is false, build_ir gets an empty view instead of the source. InstanceSettings
  // shows that no drc-ignore comments are read in that case.
  return build_ir(parsed.ast, with_text ? text : std::string_view{});
}

// The prefix is the lowered form of a suffix. The tests below expect "10k" to give quantity(10.0,
// 5) and "1p" to give quantity(1.0, 0).
TypedValue quantity(double value, SiPrefix prefix) {
  return TypedValue{TypedValue::Quantity{value, prefix}};
}
TypedValue real(double value) {
  return TypedValue{TypedValue::Float{value}};
}

// The trailing comments name the values that the edit in the first test writes over those entries.
// Finding positions count lines from 1 at "bundle Spi {".
constexpr std::string_view interface_text =
    "bundle Spi {\n"
    "}\n"
    "module M {\n"
    "  ports {\n"
    "    bus: Spi out left.3\n"
    "    bad_bus: Spi in\n"  // direction "sideways"
    "    a: input in\n"
    "    b: nonsense in\n"  // direction "sideways"
    "    c: output out\n"   // direction "wrong"
    "    d: power inout top.2\n"
    "    e: ground in left.4\n"  // side "middle"
    "  }\n"
    "  params {\n"
    "    gain: Float = 2.0\n"
    "    req: Float\n"
    "    bad: Float = 1\n"  // type "Mystery"
    "    broken: Float = missing\n"
    "    gain: Float = 3.0\n"
    "  }\n"
    "  instances {\n"
    "    U1: Amp(g: gain, r: req, v: 10k, k: broken) rot: 0\n"  // 45 degrees
    "    U2: Amp(x: 1p, s: \"t\") rot: 270 nc: [a, b] pins: {a: x, c: z, a: y}\n"
    "    U3: NoSuchPart nc: all\n"
    "  }\n"
    "}\n";

TEST(LowerModule, PortsParametersAndInstancesWithTheirFindings) {
  // Values the grammar does not accept.
  const IrFile file = lowered(interface_text, true, [](AstFile& ast) {
    // Port indices follow declaration order: bus 0, bad_bus 1, a 2, b 3, c 4, d 5, e 6. at()
    // throws if the parse produced fewer.
    ast.modules.at(0).ports.at(1).direction = "sideways";
    ast.modules.at(0).ports.at(3).direction = "sideways";
    ast.modules.at(0).ports.at(4).direction = "wrong";
    // Dereferencing side needs port e to have one, which its "left.4" gives.
    ast.modules.at(0).ports.at(6).side->side_name = "middle";
    // Parameter index 2 is "bad".
    ast.modules.at(0).params.at(2).type_name = "Mystery";
    // No finding is expected for this rotation; the instance ends up with Deg0.
    ast.modules.at(0).instances.at(0).rot = 45;
  });
  const std::string_view text = interface_text;
  // Findings come ports first, then parameters, then instance arguments, each as
  // code|message|line:column. Port b has both a bad type and a bad direction but gets one finding,
  // the type one.
  EXPECT_EQ(render(file.diagnostics),
            (std::vector<std::string>{
                "E101|unknown port direction: sideways|6:5",
                "E100|unknown electrical type: nonsense|8:5",  // the bad direction is not reported
                "E101|unknown port direction: wrong|9:5",
                "E102|unknown parameter type: Mystery|16:5",
                "E300|undefined parameter reference: missing|17:21",
                "E300|undefined parameter reference: req|21:25",
                "E300|undefined parameter reference: broken|21:41",
            }));
  // The span covers the port statement without its line feed.
  EXPECT_EQ(file.diagnostics[0].span, span_for(text, "bad_bus: Spi in"));
  ASSERT_EQ(file.modules.size(), 1u);
  const IrModule& m = file.modules[0];
  EXPECT_EQ(m.name, "M");

  // Ports with a finding (bad_bus, b, c) are dropped. Port e is kept with no side and no finding,
  // because "middle" cannot be read. A port typed by the bundle Spi keeps the bundle name and gets
  // PinType::Bidirectional.
  EXPECT_EQ(
      m.ports,
      (std::vector<IrPort>{
          {"bus", PortDirection::Out, PinType::Bidirectional, "Spi", IrPortSide{PinSide::Left, 3}},
          {"a", PortDirection::In, PinType::Input, std::nullopt, std::nullopt},
          {"d", PortDirection::InOut, PinType::Power, std::nullopt, IrPortSide{PinSide::Top, 2}},
          {"e", PortDirection::In, PinType::Ground, std::nullopt, std::nullopt},
      }));

  // The four kept are gain, req, broken and gain. "req" is declared without a default, and the
  // default of "broken" is dropped because its reference failed.
  ASSERT_EQ(m.params.size(), 4u);  // the parameter of unknown type is left out
  EXPECT_FALSE(m.params[1].default_);
  EXPECT_FALSE(m.params[2].default_);

  ASSERT_EQ(m.instances.size(), 3u);
  const IrInstance& u1 = m.instances[0];
  // The later "gain" wins; failed assignments drop out alone.
  EXPECT_EQ(u1.params, (std::vector<NamedValue>{{"g", real(3.0)}, {"v", quantity(10.0, 5)}}));
  EXPECT_EQ(u1.rotation, Rotation::Deg0);
  EXPECT_EQ(u1.nc, NcSpec{NcSpec::Absent{}});
  // The instance span runs up to the end of its settings, without the line feed.
  EXPECT_EQ(u1.span, span_for(text, "U1: Amp(g: gain, r: req, v: 10k, k: broken) rot: 0"));

  const IrInstance& u2 = m.instances[1];
  EXPECT_EQ(u2.params, (std::vector<NamedValue>{{"x", quantity(1.0, 0)},
                                                {"s", TypedValue{TypedValue::String{"t"}}}}));
  EXPECT_EQ(u2.rotation, Rotation::Deg270);
  EXPECT_EQ(u2.nc, (NcSpec{NcSpec::Pins{{"a", "b"}}}));
  // The map keeps one entry per pin. The later a: y replaces a: x, and the entries are ordered by
  // key.
  EXPECT_EQ(u2.pin_overrides, (std::map<std::string, std::string>{{"a", "y"}, {"c", "z"}}));

  // An unknown part type is kept by name and gives no finding at this step.
  EXPECT_EQ(m.instances[2].type_name, "NoSuchPart");
  EXPECT_EQ(m.instances[2].nc, NcSpec{NcSpec::All{}});
  EXPECT_EQ(m.instances[2].rotation, Rotation::Absent);
}

TEST(LowerModule, ModuleParameterValues) {
  std::vector<IrParam> params = {
      {"a", NamedValue{"a", real(1.0)}, ParamType::Float},
      {"b", std::nullopt, ParamType::Float},
      {"a", NamedValue{"a", real(2.0)}, ParamType::Float},
      {"c", std::nullopt, ParamType::Float},
  };
  // Only parameters with a default appear; for "a", the later default 2.0 replaces 1.0.
  EXPECT_EQ(module_param_values(params), (ParamValues{{"a", real(2.0)}}));
  // A later parameter without a default keeps the earlier value.
  params.push_back({"a", std::nullopt, ParamType::Float});
  EXPECT_EQ(module_param_values(params), (ParamValues{{"a", real(2.0)}}));
}

TEST(LowerModule, InstanceSettings) {
  constexpr std::string_view text =
      "module M {\n"
      "  instances {\n"
      "    // drc-ignore: drc-w004\n"
      "    U1: Quad place: U2.A(3, -4) anchor: top mirror: both rot: 90 lock: route_locked expand: "
      "true "
      "show_pin_labels: false style { color: #00ff00; width: 1.5 mm; stroke: 2mm; } {\n"
      "      A: place: (1, 2) rot: 180\n"
      "      B: mirror: both lock: unlocked\n"
      "      A: lock: full_locked\n"
      "    }\n"
      "    U2: R // drc-ignore: drc-e001 , w005,\n"
      "  }\n"
      "}\n";
  // A mirror word the grammar does not accept falls back to None.
  const auto edit = [](AstFile& ast) {
    // Override index 1 is B.
    ast.modules.at(0).instances.at(0).unit_overrides.at(1).mirror = "sideways";
  };
  const IrFile file = lowered(text, true, edit);
  EXPECT_TRUE(file.diagnostics.empty());
  const IrInstance& u1 = file.modules.at(0).instances.at(0);
  // The instance's place copies its own rot, mirror and anchor into the placement, and U2.A
  // becomes a Pin target.
  EXPECT_EQ(u1.placement, (IrPlacement{PlaceTarget{PlaceTarget::Pin{"U2", "A"}}, 3, -4,
                                       Rotation::Deg90, MirrorMode::Both, "top"}));
  EXPECT_EQ(u1.rotation, Rotation::Deg90);
  EXPECT_EQ(u1.mirror, MirrorMode::Both);
  EXPECT_EQ(u1.lock, LockLevel::RouteLocked);
  EXPECT_EQ(u1.expand, std::optional<bool>(true));
  EXPECT_EQ(u1.show_pin_labels, std::optional<bool>(false));
  // #00ff00 is expected as 0xff00ff00, and "2mm" as the number 2.0. The width declaration does not
  // appear in the result.
  EXPECT_EQ(u1.style,
            (std::vector<StyleDeclaration>{{"color", StyleValue{StyleValue::Color{0xff00ff00u}}},
                                           {"stroke", StyleValue{StyleValue::Number{2.0}}}}));
  // A is declared twice, and the later statement replaces the whole earlier override: its place
  // and rot are gone, leaving only the lock.
  EXPECT_EQ(u1.unit_overrides, (std::map<std::string, IrUnitOverride>{
                                   {"A", IrUnitOverride{std::nullopt, Rotation::Absent,
                                                        MirrorMode::Absent, LockLevel::FullLocked}},
                                   {"B", IrUnitOverride{std::nullopt, Rotation::Absent,
                                                        MirrorMode::None, LockLevel::Unlocked}},
                               }));
  // The comment on the line before U1 applies to it, and codes come out upper-cased.
  EXPECT_EQ(u1.drc_ignore, (std::vector<std::string>{"DRC-W004"}));
  // A trailing comment is split at commas; blanks are trimmed and the empty item after the last
  // comma is dropped.
  EXPECT_EQ(file.modules[0].instances.at(1).drc_ignore,
            (std::vector<std::string>{"DRC-E001", "W005"}));

  // Without the text no comment is read.
  const IrFile imported = lowered(text, false, edit);
  EXPECT_TRUE(imported.modules.at(0).instances.at(0).drc_ignore.empty());
  EXPECT_TRUE(imported.modules[0].instances.at(1).drc_ignore.empty());
}

TEST(LowerModule, UnitOverridePlacementCarriesItsOwnRotationAndMirror) {
  const IrFile file = lowered(
      "module M {\n  instances {\n    U1: Quad rot: 90 {\n      A: place: (1, 2) anchor: left rot: "
      "180 mirror: "
      "vertical\n    }\n  }\n}\n");
  const IrInstance& u1 = file.modules.at(0).instances.at(0);
  // The unit placement takes the unit's rot 180 and mirror, not the instance's rot 90.
  EXPECT_EQ(u1.unit_overrides.at("A").placement,
            (IrPlacement{PlaceTarget{PlaceTarget::Absolute{}}, 1, 2, Rotation::Deg180,
                         MirrorMode::Vertical, "left"}));
  // An instance with no place of its own has no placement.
  EXPECT_FALSE(u1.placement);
}

TEST(LowerModule, PortReaders) {
  EXPECT_EQ(parse_port_side(std::nullopt), std::nullopt);
  EXPECT_EQ(parse_port_side(PortSide{"left", 3}), (IrPortSide{PinSide::Left, 3}));
  EXPECT_EQ(parse_port_side(PortSide{"bottom", 1}), (IrPortSide{PinSide::Bottom, 1}));
  // Side names are case-sensitive: "Left" is not read and gives no side.
  EXPECT_EQ(parse_port_side(PortSide{"Left", 3}), std::nullopt);
  const Span at{5, 9, 2, 3};
  EXPECT_EQ(std::get<PortDirection>(parse_port_direction("inout", at)), PortDirection::InOut);
  // An empty direction still gives E101, with the empty name after the colon, severity 0 and the
  // given span.
  EXPECT_EQ(std::get<SourceDiagnostic>(parse_port_direction("", at)),
            (SourceDiagnostic{"unknown port direction: ", "E101", at, 0, FindingKind::Other}));
}

TEST(LowerModule, ConnectionsAndBundleLinksLowerAlike) {
  constexpr std::string_view text =
      "module M {\n"
      "  ports {\n    VDD: power in\n  }\n"
      "  nets {\n    GND: ground\n  }\n"
      "  connections {\n    U1.D[0:1] -> U2.D[0:2]\n    VDD -> GND\n  }\n"
      "  bundles {\n    U1.D[0:1] -> U2.D[0:2]\n    VDD -> GND\n  }\n"
      "}\n";
  const IrFile file = lowered(text);
  const IrModule& m = file.modules.at(0);
  // Each bus statement is dropped, because D[0:1] has 2 bits and D[0:2] has 3. Only VDD -> GND is
  // kept, rendered with the kinds it resolved to (port, net).
  EXPECT_EQ(render(m.connections), (std::vector<std::string>{"port:VDD -> net:GND"}));
  EXPECT_EQ(render(m.bundle_connections), (std::vector<std::string>{"port:VDD -> net:GND"}));
  // Bundle links are checked like connections, so each block reports its own mismatch.
  EXPECT_EQ(render(file.diagnostics),
            (std::vector<std::string>{"E201|bus width mismatch: 2 vs 3|9:5",
                                      "E201|bus width mismatch: 2 vs 3|13:5"}));
}

}  // namespace
}  // namespace vorn
