// Bundle links: "==" between bundle-typed ports and endpoints naming one signal of a bundle port.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "analysis/bundle_links.hpp"
#include "model/build_ir.hpp"
#include "syntax/parse_source.hpp"
#include "render.hpp"

namespace vorn {
namespace {

using test::render;

// Module Dev has ports of each kind a link side can name: I2C with two signals, Ctl with one
// signal of each direction, SPI with one signal, and a plain passive port.
constexpr std::string_view definitions = R"(bundle I2C {
    signals {
        SCL: input
        SDA: bidirectional
    }
}
bundle Ctl {
    signals {
        SCL: input
        INT: output
        VCC: power
        IRQ: open_collector
        NC: no_connect
        GND: ground
    }
}
bundle SPI {
    signals {
        CLK: input
    }
}
part R {
    pins {
        p1: passive
        p2: passive
    }
    symbol: r
}
module Dev {
    ports {
        bus: I2C inout
        ctl: Ctl inout
        spi: SPI inout
        plain: passive inout
    }
    instances {
        r1: R
    }
}
)";

// The result of a check: the last module's connections after link expansion, and every finding,
// both rendered to strings.
struct Checked {
  std::vector<std::string> connections;  // of the last module
  std::vector<std::string> findings;
};

// The definitions above and `module_text` lowered, then every module's links checked.
Checked check(std::string_view module_text) {
  // The definitions come first, so the module text's lines are numbered on from the end of the
  // definitions.
  const std::string text = std::string(definitions) + std::string(module_text);
  const ParseResult parsed = parse_source(text);
  // The streamed message is evaluated only when this check fails, that is, only when the list is
  // not empty.
  EXPECT_TRUE(parsed.diagnostics.empty()) << parsed.diagnostics.front().message;
  IrFile file = build_ir(parsed.ast, text);
  EXPECT_TRUE(file.diagnostics.empty()) << file.diagnostics.front().message;
  // Bundles are lowered from the syntax tree apart from build_ir and handed to the check by the
  // caller.
  LoweredBundles bundles = lower_bundles(parsed.ast.bundles);
  std::vector<SourceDiagnostic> findings;
  // Each module is checked against all modules, so an instance's port can be looked up in the
  // module it instantiates. The call rewrites that module's connections in place and appends its
  // findings.
  for (IrModule& module : file.modules) check_bundle_links(module, bundles.bundles, file.modules, findings);
  // The module text is appended last, so back() is the module under test.
  return Checked{render(file.modules.back().connections), render(findings)};
}

// The module Top starts on line 41; its first connection is on line 53.
constexpr std::string_view top_head = R"(module Top {
    ports {
        bus: I2C inout
    }
    instances {
        u1: Dev
        u2: Dev
        r1: R
    }
    nets {
        GND: ground
    }
    connections {
)";

Checked check_connections(std::string_view connections) {
  return check(std::string(top_head) + std::string(connections) + "    }\n}\n");
}

// A `==` link is replaced in place by one `->` per signal, in the bundle's signal order, with the
// signal name joined to the port by an underscore. A module's own port becomes a port endpoint,
// shown as "port:".
TEST(BundleLinks, LinksBecomeOneConnectionPerSignalInSignalOrder) {
  const Checked checked = check_connections(
      "        u1.bus == u2.bus\n"
      "        bus == u1.bus\n"
      "        u1.bus -> u2.bus\n"
      "        r1.p1 -> r1.p2\n");
  EXPECT_EQ(checked.findings, std::vector<std::string>{});
  EXPECT_EQ(checked.connections, (std::vector<std::string>{
                                     "u1.bus_SCL -> u2.bus_SCL",
                                     "u1.bus_SDA -> u2.bus_SDA",
                                     "port:bus_SCL -> u1.bus_SCL",
                                     "port:bus_SDA -> u1.bus_SDA",
                                     "u1.bus -> u2.bus",  // a plain chain is left as written
                                     "r1.p1 -> r1.p2",
                                 }));
}

// Both ends of one Ctl link drive INT, VCC and the open-collector IRQ, so those three are reported
// at the link's line and left out. SCL (input on both ends), NC and GND still connect. IRQ shows
// as Output because open_collector lowers to that direction, as the LowerBundles test shows.
TEST(BundleLinks, DrivingSignalsConflictTheOthersStillConnect) {
  const Checked checked = check_connections("        u1.ctl == u2.ctl\n");
  EXPECT_EQ(checked.findings,
            (std::vector<std::string>{
                "E_BUNDLE_002|direction conflict on bundle `Ctl` signal `INT`: both endpoints drive it (Output)|53:9",
                "E_BUNDLE_002|direction conflict on bundle `Ctl` signal `VCC`: both endpoints drive it (Power)|53:9",
                "E_BUNDLE_002|direction conflict on bundle `Ctl` signal `IRQ`: both endpoints drive it (Output)|53:9",
            }));
  EXPECT_EQ(checked.connections, (std::vector<std::string>{
                                     "u1.ctl_SCL -> u2.ctl_SCL",
                                     "u1.ctl_NC -> u2.ctl_NC",
                                     "u1.ctl_GND -> u2.ctl_GND",
                                 }));
}

TEST(BundleLinks, SidesThatAreNoBundlePortDropTheLink) {
  const Checked checked = check_connections(
      "        u1.bus[0] == u2.bus\n"
      "        u1.bus[0:1] == u2.bus\n"
      "        GND == u2.bus\n"
      "        u2.bus == GND\n"
      "        u2.bus == r1.p1\n"
      "        u1.plain == u2.bus\n"
      "        u2.bus == u1.missing\n"
      "        u1.bus == u2.spi\n"
      "        u1.spi == u2.spi\n"
      // Each instance of a bracketed list is linked on its own, to both of the other side.
      "        [u1, u2].bus == [u2, u1].bus\n");
  EXPECT_EQ(checked.findings,
            (std::vector<std::string>{
                "E_BUNDLE_001|left side of `==` must be an `instance.bundle_port` or a module bundle port|53:9",
                "E_BUNDLE_001|left side of `==` must be an `instance.bundle_port` or a module bundle port|54:9",
                "E_BUNDLE_001|left side of `==` must be an `instance.bundle_port` or a module bundle port|55:9",
                "E_BUNDLE_001|right side of `==` must be an `instance.bundle_port` or a module bundle port|56:9",
                "E_BUNDLE_001|right side of `==`: `r1.p1` is not a bundle-typed port|57:9",
                "E_BUNDLE_001|left side of `==`: `u1.plain` is not a bundle-typed port|58:9",
                "E_BUNDLE_001|right side of `==`: `u1.missing` is not a bundle-typed port|59:9",
                "E_BUNDLE_003|bundle type mismatch: `u1.bus` is `I2C` but `u2.spi` is `SPI`|60:9",
                "E_BUNDLE_001|right side of `==` must be an `instance.bundle_port` or a module bundle port|62:9",
                "E_BUNDLE_001|right side of `==` must be an `instance.bundle_port` or a module bundle port|62:9",
            }));
  EXPECT_EQ(checked.connections, std::vector<std::string>{"u1.spi_CLK -> u2.spi_CLK"});
}

// An endpoint naming one pin of an instance.
NetNode pin(std::string_view instance, std::string_view name) {
  return NetNode{NetNode::InstancePin{SharedText(instance), SharedText(name)}};
}
// An endpoint naming one signal of a bundle port on an instance.
NetNode signal(std::string_view instance, std::string_view port, std::string_view name) {
  return NetNode{NetNode::InstanceBundleSignal{SharedText(instance), SharedText(port), SharedText(name)}};
}
// Passing true for is_equality makes the connection a `==` link rather than a `->` chain.
IrConnection connection(std::vector<NetNode> from, std::vector<NetNode> to, std::optional<Span> span,
                        bool is_equality = false) {
  return IrConnection{span, std::move(from), std::move(to), {}, is_equality};
}
// A port with only its name and bundle type set.
IrPort bundle_port(std::string name, std::string type) {
  IrPort port;
  port.name = std::move(name);
  port.bundle_type = std::move(type);
  return port;
}

// Modules built by hand: the connection lowering never makes signal endpoints or two-node sides
// of a link, and a lowered port can only name a bundle the file defines.
struct HandBuilt {
  // Passed straight to the check, so the test controls duplicates and gaps: Spi is defined twice
  // and only its second, one-signal form is used, while Nowhere is not defined at all.
  std::vector<IrBundle> bundles{
      IrBundle{"I2C", {}, {{"SCL", SignalDirection::Input, PinType::Input}, {"SDA", SignalDirection::Bidirectional, PinType::Bidirectional}}},
      IrBundle{"Spi", {}, {}},
      // A later definition of a name replaces the earlier one.
      IrBundle{"Spi", {}, {{"CLK", SignalDirection::Input, PinType::Input}}},
  };
  std::vector<IrModule> modules;

  // Dev has bundle ports of a defined type, a twice-defined type and an undefined type. Top has
  // one undefined port. r1's type R names no module, so r1 has no bundle ports.
  HandBuilt() {
    IrModule dev;
    dev.name = "Dev";
    dev.ports = {bundle_port("bus", "I2C"), bundle_port("spi", "Spi"), bundle_port("ghost", "Nowhere")};
    IrModule top;
    top.name = "Top";
    top.ports = {bundle_port("ghost", "Nowhere")};
    top.instances.resize(3);
    top.instances[0].name = "u1";
    top.instances[0].type_name = "Dev";
    top.instances[1].name = "u2";
    top.instances[1].type_name = "Dev";
    top.instances[2].name = "r1";
    top.instances[2].type_name = "R";
    // Dev comes first, so modules[1] is Top, the module that every check rewrites.
    modules = {dev, top};
  }

  // Replaces Top's connections and checks only Top, passing every module for instance lookups.
  Checked check(std::vector<IrConnection> connections) {
    modules[1].connections = std::move(connections);
    std::vector<SourceDiagnostic> findings;
    check_bundle_links(modules[1], bundles, modules, findings);
    return Checked{render(modules[1].connections), render(findings)};
  }
};

// A known signal becomes its expanded pin and the connection stays, and one side may hold several
// such endpoints. One endpoint that does not resolve drops the whole connection. Span{10, 20, 7,
// 3} renders as 7:3, and a connection without a span is reported at 0:0. A plain pin naming a
// bundle port, in the last connection, is kept unchanged.
TEST(BundleLinks, SignalEndpointsResolveToPinsOrDropTheirConnection) {
  const Span at{10, 20, 7, 3};
  HandBuilt hand;
  const Checked checked = hand.check({
      connection({signal("u1", "bus", "SDA")}, {pin("r1", "A")}, at),
      connection({pin("r1", "B")}, {signal("u2", "spi", "CLK"), signal("u2", "bus", "SCL")}, at),
      connection({signal("u1", "bus", "XYZ")}, {pin("r1", "A")}, at),
      // Both bad endpoints are reported, the `from` side first.
      connection({signal("r1", "A", "B")}, {signal("u2", "ghost", "X"), pin("r1", "B")}, std::nullopt),
      connection({pin("r1", "A")}, {pin("u1", "bus")}, at),
  });
  EXPECT_EQ(checked.findings,
            (std::vector<std::string>{
                "E_BUNDLE_004|signal `XYZ` is not part of bundle `I2C` (referenced as `u1.bus.XYZ`)|7:3",
                "E_BUNDLE_004|endpoint `r1.A` is not a bundle-typed port; cannot resolve `.B`|0:0",
                "E_BUNDLE_003|bundle type `Nowhere` referenced by `u2.ghost` is not defined|0:0",
            }));
  EXPECT_EQ(checked.connections, (std::vector<std::string>{
                                     "u1.bus_SDA -> r1.A",
                                     "r1.B -> u2.spi_CLK u2.bus_SCL",
                                     "r1.A -> u1.bus",
                                 }));
}

// Each side of a link must be exactly one node: two nodes on the left, or none on the right, give
// E_BUNDLE_001 for that side. Two ports of the same undefined type give the undefined-type
// finding. The undefined type against I2C gives a mismatch that names the module's own port as
// Top.ghost. Only the spi link expands.
TEST(BundleLinks, LinkSidesOfSeveralNodesAndUndefinedTypes) {
  const Span at{10, 20, 7, 3};
  HandBuilt hand;
  const Checked checked = hand.check({
      connection({pin("u1", "bus"), pin("u2", "bus")}, {pin("u2", "bus")}, at, true),
      connection({pin("u1", "bus")}, {}, at, true),
      connection({NetNode{NetNode::Port{SharedText("ghost")}}}, {pin("u1", "ghost")}, std::nullopt, true),
      connection({NetNode{NetNode::Port{SharedText("ghost")}}}, {pin("u1", "bus")}, at, true),
      connection({pin("u2", "spi")}, {pin("u1", "spi")}, at, true),
  });
  EXPECT_EQ(checked.findings,
            (std::vector<std::string>{
                "E_BUNDLE_001|left side of `==` must be an `instance.bundle_port` or a module bundle port|7:3",
                "E_BUNDLE_001|right side of `==` must be an `instance.bundle_port` or a module bundle port|7:3",
                "E_BUNDLE_003|bundle type `Nowhere` is not defined|0:0",
                "E_BUNDLE_003|bundle type mismatch: `Top.ghost` is `Nowhere` but `u1.bus` is `I2C`|7:3",
            }));
  EXPECT_EQ(checked.connections, std::vector<std::string>{"u2.spi_CLK -> u1.spi_CLK"});
}

TEST(BundleLinks, KeysAndNames) {
  // An instance pin is keyed by its instance. A module port is keyed by the module's name with the
  // flag set. Nets, signal endpoints and empty sides give no key.
  EXPECT_EQ(bundle_endpoint_key({pin("u1", "bus")}, "Top"), (BundleEndpointKey{"u1", "bus", false}));
  EXPECT_EQ(bundle_endpoint_key({NetNode{NetNode::Port{SharedText("bus")}}}, "Top"), (BundleEndpointKey{"Top", "bus", true}));
  EXPECT_FALSE(bundle_endpoint_key({NetNode{NetNode::Net{SharedText("bus")}}}, "Top"));
  EXPECT_FALSE(bundle_endpoint_key({signal("u1", "bus", "SDA")}, "Top"));
  EXPECT_FALSE(bundle_endpoint_key({}, "Top"));

  // Owner and port are kept apart: "ab"."c" is not "a"."bc".
  BundlePortMap ports;
  ports.set("ab", "c", "I2C");
  // A second set for the same owner and port replaces the first.
  ports.set("ab", "c", "Spi");
  EXPECT_EQ(bundle_type_of(ports, "ab", "c"), "Spi");
  EXPECT_FALSE(bundle_type_of(ports, "a", "bc"));

  // Expansion joins port and signal with an underscore, giving a module port endpoint or an
  // instance pin depending on the last argument.
  EXPECT_EQ(expand_bundle_endpoint("Top", "bus", "SCL", true), NetNode{NetNode::Port{SharedText("bus_SCL")}});
  EXPECT_EQ(expand_bundle_endpoint("u1", "bus", "SCL", false), pin("u1", "bus_SCL"));
}

TEST(LowerBundles, SignalDirectionsAndParameterFindings) {
  // One bundle with two parameters and one signal of each kind, then a bundle with an empty body.
  const ParseResult parsed = parse_source(
      "bundle Mixed(v: Volt = 3.3, w: Volt = nope) {\n"
      "  signals {\n"
      "    a: input  b: output  c: passive  d: power\n"
      "    e: ground  f: bidirectional  g: open_collector  h: no_connect\n"
      "  }\n"
      "}\n"
      "bundle Empty {\n}\n");
  ASSERT_TRUE(parsed.diagnostics.empty()) << parsed.diagnostics.front().message;
  const LoweredBundles lowered = lower_bundles(parsed.ast.bundles);
  ASSERT_EQ(lowered.bundles.size(), 2u);
  const IrBundle& mixed = lowered.bundles[0];
  EXPECT_EQ(mixed.name, "Mixed");
  ASSERT_EQ(mixed.params.size(), 2u);
  EXPECT_TRUE(mixed.params[0].default_);
  EXPECT_FALSE(mixed.params[1].default_);
  std::vector<std::string> signals;
  for (const IrBundleSignal& s : mixed.signals) {
    // Each signal is shown as its name, its direction name and the integer value of its pin type,
    // so the expectation pins down both enums.
    signals.push_back(s.name + ":" + std::string(signal_direction_name(s.direction)) + ":" +
                      std::to_string(static_cast<int>(s.pin_type)));
  }
  // open_collector lowers to the Output direction and no_connect to Passive, while their pin types
  // stay distinct, 6 and 7.
  EXPECT_EQ(signals, (std::vector<std::string>{"a:Input:0", "b:Output:1", "c:Passive:2", "d:Power:3", "e:Ground:4",
                                               "f:Bidirectional:5", "g:Output:6", "h:Passive:7"}));
  // A bundle with an empty body lowers to no parameters and no signals.
  EXPECT_EQ(lowered.bundles[1], (IrBundle{"Empty", {}, {}}));
  ASSERT_EQ(lowered.diagnostics.size(), 1u);
  EXPECT_EQ(lowered.diagnostics[0].span.line, 1u);
}

}  // namespace
}  // namespace vorn
