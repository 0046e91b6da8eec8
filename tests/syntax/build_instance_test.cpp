// Instances, block and flow primitives, net taps and the instance properties they share, built
// through the whole parse.
#include <string>
#include <string_view>

#include "syntax/ast.hpp"
#include "syntax/parse_source.hpp"
#include "parse_support.hpp"

#include <gtest/gtest.h>

namespace vorn {
namespace {

using test::module_of;

// The one instance of a module whose instances block holds `line`.
InstanceDef instance_of(std::string_view line) {
  // Wraps the line in a module whose instances block holds only it, so the line is parsed in its
  // real context; the four leading blanks put an instance's first character at column 5.
  ModuleDef module = module_of("module M {\n  instances {\n    " + std::string(line) + "\n  }\n}\n");
  // Any count other than one records a failure and returns a default InstanceDef, so the caller's
  // expectations fail on empty fields instead of reading past an empty vector.
  if (module.instances.size() != 1) {
    ADD_FAILURE() << "expected one instance in: " << line;
    return {};
  }
  return module.instances.front();
}

// Builds the placement expected for "place: (x, y)": an absolute target, the given anchor or none,
// then the x and y offsets, in the field order Placement takes.
Placement absolute(std::int32_t x, std::int32_t y, std::optional<std::string> anchor = {}) {
  return Placement{PlaceTarget{PlaceTarget::Absolute{}}, std::move(anchor), x, y};
}

TEST(BuildInstance, EveryFieldOfAPartInstance) {
  constexpr std::string_view text =
      "module M {\n"
      "  instances {\n"
      "    R1: Resistor(value: 10k, tol: 5) place: U1.VCC(10, -20) anchor: top mirror: both "
      "rot: 90 lock: full_locked expand: true show_pin_labels: false note: \"  pull up \" "
      "style { stroke: 2 ; }\n"
      "  }\n"
      "}\n";
  ModuleDef module = module_of(text);
  ASSERT_EQ(module.instances.size(), 1u);
  const InstanceDef& r1 = module.instances[0];
  EXPECT_EQ(r1.name, "R1");
  EXPECT_EQ(r1.type_name, "Resistor");
  ASSERT_EQ(r1.params.size(), 2u);
  EXPECT_EQ(r1.params[0].name, "value");
  EXPECT_TRUE(std::holds_alternative<Expr::SiValue>(r1.params[0].value.node));
  // Column 18 is where "value" begins: four blanks, "R1:" at columns 5 to 7, a blank, "Resistor"
  // at 9 to 16 and "(" at 17.
  EXPECT_EQ(r1.params[0].span.column, 18u);
  EXPECT_EQ(r1.params[1].name, "tol");
  ASSERT_TRUE(std::holds_alternative<Expr::Integer>(r1.params[1].value.node));
  EXPECT_EQ(std::get<Expr::Integer>(r1.params[1].value.node).value, 5);

  ASSERT_TRUE(r1.placement);
  // The dotted target U1.VCC becomes a pin target, and the anchor given after place joins that
  // same placement with the offsets 10 and -20.
  EXPECT_EQ(*r1.placement, (Placement{PlaceTarget{PlaceTarget::Pin{"U1", "VCC"}}, "top", 10, -20}));
  EXPECT_EQ(r1.mirror, "both");
  EXPECT_EQ(r1.lock, "full_locked");
  // Rotation is kept as an optional u16, so the comparison wraps 90 in that type.
  EXPECT_EQ(r1.rot, std::optional<std::uint16_t>(90));
  EXPECT_EQ(r1.expand, std::optional<bool>(true));
  EXPECT_EQ(r1.show_pin_labels, std::optional<bool>(false));
  EXPECT_EQ(r1.note, "  pull up ");  // trimmed outside the quotes only
  ASSERT_EQ(r1.style.size(), 1u);
  EXPECT_EQ(r1.style[0].name, "stroke");
  EXPECT_EQ(r1.style[0].value, "2");
  EXPECT_FALSE(r1.nc_all);
  EXPECT_TRUE(r1.nc_pins.empty());
  EXPECT_TRUE(r1.unit_overrides.empty());
  EXPECT_EQ(r1.span.line, 3u);
  EXPECT_EQ(r1.span.column, 5u);
  EXPECT_EQ(text.substr(r1.span.start, 3), "R1:");

  // Nothing given: every optional absent.
  InstanceDef bare = instance_of("U2: Chip");
  EXPECT_EQ(bare.type_name, "Chip");
  EXPECT_TRUE(bare.params.empty());
  // With only a name and a type, every optional field must stay empty.
  EXPECT_FALSE(bare.placement || bare.mirror || bare.lock || bare.note || bare.rot || bare.expand ||
               bare.show_pin_labels);
}

TEST(BuildInstance, HintRules) {
  // Each field keeps its default when a case omits it, so a case also checks that the properties
  // it omits stay absent or empty; the placement cases at the i32 bounds show 2147483648 and
  // -2147483649 failing to read while 2147483647 and -2147483648 read.
  struct Case {
    std::string_view hints = {};
    std::optional<Placement> placement = {};
    bool nc_all = false;
    std::vector<std::string> nc_pins = {};
    std::vector<PinOverride> pin_overrides = {};
    std::optional<std::string> mirror = {};
  } cases[] = {
      // An anchor needs a placement before it; a later placement starts without one.
      {.hints = "anchor: a place: (1, 2)", .placement = absolute(1, 2)},
      {.hints = "place: (1, 2) anchor: a", .placement = absolute(1, 2, "a")},
      {.hints = "place: (1, 2) anchor: a anchor: b", .placement = absolute(1, 2, "b")},
      {.hints = "place: (1, 2) anchor: a place: U1(3, 4)",
       .placement = Placement{PlaceTarget{PlaceTarget::Instance{"U1"}}, std::nullopt, 3, 4}},
      // A placement that does not read removes the earlier one.
      {.hints = "place: (1, 2) place: (5, 2147483648)"},
      {.hints = "place: (1, 2) place: U1.A(-2147483649, 0)"},
      {.hints = "place: (2147483647, -2147483648)", .placement = absolute(2147483647, -2147483648)},
      // "all" is never reset; a pin list replaces an earlier list.
      {.hints = "nc: all nc: [a, b]", .nc_all = true, .nc_pins = {"a", "b"}},
      {.hints = "nc: [a, b] nc: all", .nc_all = true, .nc_pins = {"a", "b"}},
      {.hints = "nc: [a] nc: [b]", .nc_pins = {"b"}},
      {.hints = "nc: [a] nc: []"},
      // Pin overrides accumulate over several properties.
      {.hints = "pins: {a: b, c: d} pins: {\n e: f\n g: h\n}",
       .pin_overrides = {{"a", "b"}, {"c", "d"}, {"e", "f"}, {"g", "h"}}},
      {.hints = "mirror: horizontal mirror: vertical", .mirror = "vertical"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hints);
    // Every case shares the name and type "U1: Chip", so only the hints differ between runs.
    InstanceDef instance = instance_of("U1: Chip " + std::string(c.hints));
    EXPECT_EQ(instance.placement, c.placement);
    EXPECT_EQ(instance.nc_all, c.nc_all);
    EXPECT_EQ(instance.nc_pins, c.nc_pins);
    EXPECT_EQ(instance.pin_overrides, c.pin_overrides);
    EXPECT_EQ(instance.mirror, c.mirror);
  }
}

// A repeated rot keeps the last value, and no rot at all leaves the field empty rather than zero.
TEST(BuildInstance, Rotation) {
  struct Case {
    std::string_view hints;
    std::optional<std::uint16_t> rot;
  } cases[] = {
      {"rot: 90", 90}, {"rot: 0", 0}, {"rot: 270", 270}, {"rot: 90 rot: 180", 180}, {"", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(instance_of("U1: Chip " + std::string(c.hints)).rot, c.rot) << c.hints;
  }
}

TEST(BuildInstance, UnitOverridesKeepOnlyPlacementMirrorLockAndRotation) {
  // The brace block after the instance's own placement holds per-unit settings; the instance keeps
  // its own placement (0, 0).
  InstanceDef u1 = instance_of(
      "U1: Quad place: (0, 0) {\n"
      "      A: place: (1, 2) anchor: left rot: 180 style { color: red; } note: \"x\" nc: all\n"
      "      B: mirror: horizontal lock: unlocked pins: {a: b} expand: true\n"
      "    }");
  EXPECT_EQ(u1.placement, absolute(0, 0));
  ASSERT_EQ(u1.unit_overrides.size(), 2u);
  // UnitOverride lists name, placement, mirror, lock and rotation; unit A keeps its place, anchor
  // and rot, while its style, note and nc are dropped.
  EXPECT_EQ(u1.unit_overrides[0], (UnitOverride{"A", absolute(1, 2, "left"), std::nullopt, std::nullopt, 180}));
  // Unit B keeps only mirror and lock; its pins and expand settings are not carried into the
  // override.
  EXPECT_EQ(u1.unit_overrides[1],
            (UnitOverride{"B", std::nullopt, "horizontal", "unlocked", std::nullopt}));
  // The units' settings stay with the units.
  EXPECT_FALSE(u1.nc_all);
  EXPECT_TRUE(u1.style.empty());
  EXPECT_FALSE(u1.note);
  EXPECT_TRUE(u1.pin_overrides.empty());
  EXPECT_FALSE(u1.expand);
  EXPECT_FALSE(u1.rot);
}

TEST(BuildInstance, BlockFlowNodeAndNetTapElements) {
  // B1 has two ports blocks, F1 ends its arguments with a trailing comma, T1 puts blanks around
  // its symbol arguments, and T2 repeats symbol with an argument too large for u32.
  constexpr std::string_view text =
      "module M {\n"
      "  instances {\n"
      "    B1: block(shape: rect, label: \"Power  Stage\") {\n"
      "      ports {\n"
      "        vin: power in left.1\n"
      "      }\n"
      "      ports {\n"
      "        bus: Spi out\n"
      "      }\n"
      "    } place: (3, 4) rot: 90 nc: all note: \"n\" style { fill: blue; }\n"
      "    F1: flow_node(kind: decision, text: \"Go?\",) mirror: vertical lock: group_locked\n"
      "    T1: net +3V3 { symbol: conn(pins: 4 , rows:  12 ), label_offset: (1.5, -2) } place: (5, 6)\n"
      "    T2: net GND {\n"
      "      symbol: gnd\n"
      "      symbol: bar(n: 99999999999)\n"
      "    }\n"
      "    R1: Resistor\n"
      "  }\n"
      "}\n";
  ModuleDef module = module_of(text);

  // Block, flow node and net tap primitives each go to their own list, not to module.instances.
  ASSERT_EQ(module.block_instances.size(), 1u);
  const BlockInstance& b1 = module.block_instances[0];
  EXPECT_EQ(b1.name, "B1");
  ASSERT_EQ(b1.args.size(), 2u);
  EXPECT_EQ(b1.args[0].key, "shape");
  EXPECT_EQ(b1.args[0].value, "rect");
  // An unquoted value is stored as written with quoted false; a quoted one loses its quotes but
  // keeps its inner double blank.
  EXPECT_FALSE(b1.args[0].quoted);
  EXPECT_EQ(b1.args[1].key, "label");
  EXPECT_EQ(b1.args[1].value, "Power  Stage");
  EXPECT_TRUE(b1.args[1].quoted);
  // The argument span runs from the key through the closing quote.
  EXPECT_EQ(text.substr(b1.args[1].span.start, b1.args[1].span.end - b1.args[1].span.start),
            "label: \"Power  Stage\"");
  ASSERT_EQ(b1.ports.size(), 2u);  // two ports blocks accumulate
  EXPECT_EQ(b1.ports[0].name, "vin");
  EXPECT_EQ(b1.ports[1].port_type, "Spi");
  EXPECT_EQ(b1.placement, absolute(3, 4));
  EXPECT_EQ(b1.rot, std::optional<std::uint16_t>(90));
  ASSERT_EQ(b1.style.size(), 1u);
  EXPECT_EQ(b1.style[0].value, "blue");
  EXPECT_EQ(b1.span.line, 3u);

  ASSERT_EQ(module.flow_nodes.size(), 1u);
  const FlowNodeInstance& f1 = module.flow_nodes[0];
  EXPECT_EQ(f1.name, "F1");
  // The trailing comma after the last argument adds no empty argument.
  ASSERT_EQ(f1.args.size(), 2u);
  EXPECT_EQ(f1.args[1].value, "Go?");
  EXPECT_EQ(f1.mirror, "vertical");
  EXPECT_EQ(f1.lock, "group_locked");
  EXPECT_FALSE(f1.placement);
  EXPECT_EQ(f1.span.line, 11u);

  ASSERT_EQ(module.net_taps.size(), 2u);
  const NetTapInstance& t1 = module.net_taps[0];
  EXPECT_EQ(t1.id, "T1");
  EXPECT_EQ(t1.net, "+3V3");
  ASSERT_TRUE(t1.symbol);
  EXPECT_EQ(t1.symbol->name, "conn");
  // Argument values come from the text after the ":", blanks and all.
  EXPECT_EQ(t1.symbol->params,
            (std::vector<SymbolTemplateParam>{{"pins", 4}, {"rows", 12}}));
  // The offset pair is read as doubles, so -2 comes back as -2.0.
  EXPECT_EQ(t1.label_offset, (std::optional<std::pair<double, double>>({1.5, -2.0})));
  EXPECT_EQ(t1.placement, absolute(5, 6));

  const NetTapInstance& t2 = module.net_taps[1];
  EXPECT_EQ(t2.net, "GND");
  ASSERT_TRUE(t2.symbol);  // the second "symbol:" wins; an unreadable value keeps 0
  EXPECT_EQ(t2.symbol->name, "bar");
  EXPECT_EQ(t2.symbol->params, (std::vector<SymbolTemplateParam>{{"n", 0}}));
  EXPECT_FALSE(t2.label_offset);

  // Only R1, an ordinary part, lands in instances.
  ASSERT_EQ(module.instances.size(), 1u);
  EXPECT_EQ(module.instances[0].name, "R1");
}

// Symbol references on nets read their arguments as u32: 4294967295 is the largest that reads,
// 4294967296 falls back to 0, and a trailing comma adds no argument.
TEST(BuildInstance, SymbolTemplateArgumentsOnNets) {
  struct Case {
    std::string_view ref;
    std::vector<SymbolTemplateParam> params;
  } cases[] = {
      {"conn", {}},
      {"conn()", {}},
      {"conn(pins: 4)", {{"pins", 4}}},
      {"conn(pins:4,rows:0)", {{"pins", 4}, {"rows", 0}}},
      {"conn(pins: 4294967295, big: 4294967296)", {{"pins", 4294967295u}, {"big", 0}}},
      {"conn(a: 7 ,)", {{"a", 7}}},
  };
  for (const Case& c : cases) {
    // Each reference sits in the net body of a module of its own, so every case parses on its own.
    ModuleDef module =
        module_of("module M {\n  nets {\n    N: passive { symbol: " + std::string(c.ref) + " }\n  }\n}\n");
    ASSERT_EQ(module.nets.size(), 1u) << c.ref;
    ASSERT_TRUE(module.nets[0].symbol) << c.ref;
    EXPECT_EQ(module.nets[0].symbol->name, "conn") << c.ref;
    EXPECT_EQ(module.nets[0].symbol->params, c.params) << c.ref;
  }
}

}  // namespace
}  // namespace vorn
