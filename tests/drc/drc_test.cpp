/*
 * Runs the design-rule checker on modules built with ModuleBuilder against standard_parts, and
 * compares every finding in order by code, message, span line, whole span, severity and kind.
 * Cases are grouped by check, and each group turns on a single option group through only(), while
 * the net-usage findings appear under any options. Each case keeps its module behind a
 * std::function that is called when the test runs, so every run builds its module afresh. Two
 * closing tests show the order in which the groups come out when all are on, and the node order
 * and output labels that the short findings are written with.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "drc/drc.hpp"
#include "module_builder.hpp"

namespace vorn {
namespace {

using namespace vorn::testing;

// One expected finding: its code, message and the line of its span (0 for the all-zero span).
struct Expect {
  // Compared against the finding's optional code, so an absent code never matches.
  std::string code;
  std::string message;
  std::uint32_t line = 0;
};

// One parameterized scenario. Options default to a default DrcOptions, which, as
// GroupsInCheckOrder shows, runs every group.
struct DrcCase {
  const char* name;
  std::function<IrModule()> module;
  std::vector<Expect> expected;
  DrcOptions options = {};
};

// Names a failing case in GoogleTest's output.
void PrintTo(const DrcCase& c, std::ostream* os) { *os << c.name; }

// Turns off every flag the aggregate lists and sets back only the member named by the pointer; for
// example, only(&DrcOptions::check_power) runs the power group alone.
DrcOptions only(bool DrcOptions::*group) {
  DrcOptions options{false, false, false, false, false};
  options.*group = true;
  return options;
}

// Every listed flag is off; what still comes out are the net-usage findings.
constexpr DrcOptions none{false, false, false, false, false};

// Severity by code: every DRC-E code is an error except DRC-E001, which warns like the rest.
std::uint8_t severity_of(const std::string& code) {
  // rfind at position 0 can only match at the start, so it is a prefix test. DRC-E004 gives 0,
  // DRC-W002 and W_NET_UNUSED give 1, and the special case turns DRC-E001 into 1.
  if (code == "DRC-E001") return 1;
  return code.rfind("DRC-E", 0) == 0 ? 0 : 1;
}

void expect_findings(const std::vector<SourceDiagnostic>& actual, const std::vector<Expect>& expected) {
  // The lambda runs only when the sizes differ. It lists each actual finding, with "?" for a
  // missing code, so the whole list can be read off the failure.
  ASSERT_EQ(actual.size(), expected.size()) << [&] {
    std::string all;
    for (const auto& d : actual) all += d.code.value_or("?") + " " + d.message + "\n";
    return all;
  }();
  // Order counts: findings are matched index by index, not as a set.
  for (std::size_t i = 0; i < actual.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(actual[i].code, expected[i].code);
    EXPECT_EQ(actual[i].message, expected[i].message);
    // The line is compared first, so a failure names the line before the full span comparison.
    EXPECT_EQ(actual[i].span.line, expected[i].line);
    if (expected[i].line != 0) {
      EXPECT_EQ(actual[i].span, line_span(expected[i].line));
    } else {
      EXPECT_EQ(actual[i].span, Span{});
    }
    EXPECT_EQ(actual[i].severity, severity_of(expected[i].code));
    EXPECT_EQ(actual[i].kind, FindingKind::DesignRule);
  }
}

class Drc : public ::testing::TestWithParam<DrcCase> {};

TEST_P(Drc, Findings) {
  const DrcCase& c = GetParam();
  // module() is called here, so each run gets its own IrModule.
  expect_findings(run_drc(c.module(), standard_parts(), c.options), c.expected);
}

const DrcCase unconnected_cases[] = {
    {"EveryTypeNamedWhenUnconnected",
     [] {
       return ModuleBuilder()
           .instance("U1", "IN").instance("U2", "OUT").instance("U3", "BIDI").instance("U4", "PWR")
           .instance("U5", "GND").instance("U6", "OC").instance("R1", "R")
           .build();
     },
     {{"DRC-E001", "Unconnected pin: U1.A (Input)", 1},
      {"DRC-E001", "Unconnected pin: U2.Y (Output)", 2},
      {"DRC-E001", "Unconnected pin: U3.IO (Bidirectional)", 3},
      {"DRC-E001", "Unconnected pin: U4.VCC (Power)", 4},
      {"DRC-E001", "Unconnected pin: U5.G (Ground)", 5},
      {"DRC-E001", "Unconnected pin: U6.Q (OpenCollector)", 6},
      {"DRC-E001", "Unconnected pin: R1.1 (Passive)", 7},
      {"DRC-E001", "Unconnected pin: R1.2 (Passive)", 7}},
     only(&DrcOptions::check_unconnected)},
    {"NoConnectPinOnlyEverW004",
     [] {
       ModuleBuilder b;
       b.instance("U1", "NCP").instance("U2", "NCP").instance("U3", "NCP");
       // last() is U3, whose nc: all still lets W004 flag its connected NC pin. U2's unconnected
       // NC pin draws no E001; only its input A does.
       b.last().nc = NcSpec{NcSpec::All{}};
       return b.connect({pin("U1", "NC")}, {pin("U1", "A")})
           .connect({pin("U3", "NC")}, {pin("U3", "A")})
           .build();
     },
     {{"DRC-W004", "NoConnect pin U1.NC has connections (should be unconnected)", 1},
      {"DRC-E001", "Unconnected pin: U2.A (Input)", 2},
      {"DRC-W004", "NoConnect pin U3.NC has connections (should be unconnected)", 3}},
     only(&DrcOptions::check_unconnected)},
    {"NcListSkipsOnlyItsPins",
     [] {
       ModuleBuilder b;
       b.instance("R1", "R");
       // The list skips R1's pin 2 and names X, which draws no finding of its own. R2's nc: all
       // skips both of its pins.
       b.last().nc = NcSpec{NcSpec::Pins{{"2", "X"}}};
       b.instance("R2", "R");
       b.last().nc = NcSpec{NcSpec::All{}};
       return b.build();
     },
     {{"DRC-E001", "Unconnected pin: R1.1 (Passive)", 1}},
     only(&DrcOptions::check_unconnected)},
    {"BusElementDoesNotConnectItsPin",
     [] {
       // Connecting element 0 of U1.D leaves the plain pin unconnected. R1.2, tied to its own
       // element, counts as connected, so R1 has no finding.
       return ModuleBuilder()
           .instance("U1", "BUS").instance("R1", "R")
           .connect({element("U1", "D", 0)}, {pin("R1", "1")})
           .connect({pin("R1", "2")}, {element("R1", "2", 0)})
           .build();
     },
     {{"DRC-E001", "Unconnected pin: U1.D (Input)", 1}},
     only(&DrcOptions::check_unconnected)},
    {"FloatingBidirectional",
     [] {
       return ModuleBuilder()
           .instance("B1", "BIDI").instance("B2", "BIDI")     // each other only: fine
           .instance("B3", "BIDI").instance("U1", "IN")       // an input drives nothing
           .instance("B4", "BIDI").instance("U2", "OUT")      // an output drives
           .instance("B5", "BIDI").instance("P1", "PWR")      // so does power
           .instance("B6", "BIDI").instance("R1", "R")        // passive does not count here
           .connect({pin("B1", "IO")}, {pin("B2", "IO")})
           .connect({pin("B3", "IO")}, {pin("U1", "A")})
           .connect({pin("B4", "IO")}, {pin("U2", "Y")})
           .connect({pin("B5", "IO")}, {pin("P1", "VCC")})
           .connect({pin("B6", "IO")}, {pin("R1", "1"), pin("R1", "2")})
           .build();
     },
     {{"DRC-W001", "Floating bidirectional pin: B3.IO has no driver on net", 3},
      {"DRC-W001", "Floating bidirectional pin: B6.IO has no driver on net", 9}},
     only(&DrcOptions::check_unconnected)},
};
// Each group instantiates the same Drc test under its own prefix.
INSTANTIATE_TEST_SUITE_P(Unconnected, Drc, ::testing::ValuesIn(unconnected_cases),
                         [](const auto& info) { return std::string(info.param.name); });

const DrcCase power_cases[] = {
    {"SupplyPins",
     [] {
       // Lines run P1 1, P2 2, P3 3, G1 4, P4 5, P5 6, P6 7, U1 8. Only P1, P4 and P6 are
       // reported, so neither a bundle signal nor an input-typed net with an input pin counts as a
       // supply, and G1 draws no finding.
       return ModuleBuilder()
           .instance("P1", "PWR")                        // alone in its set
           .instance("P2", "PWR")                        // on a power net
           .instance("P3", "PWR").instance("G1", "GND")  // each supplies the other
           .instance("P4", "PWR")                        // only a bundle signal: no supply
           .instance("P5", "PWR")                        // a supply port
           .instance("P6", "PWR").instance("U1", "IN")   // an input net and an input pin
           .port_("VIN", PinType::Power)
           .net_("VCC", PinType::Power)
           .net_("SIG", PinType::Input)
           .connect({pin("P2", "VCC")}, {net("VCC")})
           .connect({pin("P3", "VCC")}, {pin("G1", "G")})
           .connect({pin("P4", "VCC")}, {signal("X1", "bus", "vcc")})
           .connect({pin("P5", "VCC")}, {port("VIN")})
           .connect({pin("P6", "VCC")}, {net("SIG"), pin("U1", "A")})
           .build();
     },
     {{"DRC-E002", "Supply pin P1.VCC not connected to any supply net", 1},
      {"DRC-E002", "Supply pin P4.VCC not connected to any supply net", 5},
      {"DRC-E002", "Supply pin P6.VCC not connected to any supply net", 7}},
     only(&DrcOptions::check_power)},
    {"SupplyNets",
     [] {
       return ModuleBuilder()
           .instance("U1", "IN").instance("U2", "IN").instance("E1", "BUS")
           .port_("PGND", PinType::Ground)
           .net_("GND", PinType::Ground)     // inputs only
           .net_("AGND", PinType::Ground)    // inputs only, but a tap names it
           .net_("V1", PinType::Power)       // joined to another power net only
           .net_("V2", PinType::Power)       // ... and the other way round
           .net_("V3", PinType::Power)       // a ground port supplies it
           .net_("V4", PinType::Power)       // a bus element of a power pin supplies it
           .net_("SIG", PinType::Input)      // not a supply net
           .instance("P1", "PWR")
           .tap("T1", "AGND", 20)
           .connect({net("GND")}, {pin("U1", "A"), pin("U2", "A")})
           .connect({net("AGND")}, {pin("E1", "D")})
           .connect({net("V1")}, {net("V2")})
           .connect({net("V3")}, {port("PGND")})
           .connect({net("V4")}, {element("P1", "VCC", 2)})
           .build();
     },
     {{"DRC-E002", "Supply pin P1.VCC not connected to any supply net", 4},
      {"DRC-W002", "Supply net 'GND' has no supply-type pin connected", 0},
      {"DRC-W002", "Supply net 'V1' has no supply-type pin connected", 0},
      {"DRC-W002", "Supply net 'V2' has no supply-type pin connected", 0},
      {"W_NET_UNUSED", "net `SIG` is declared in `nets {}` but no pin or tap references it", 0}},
     only(&DrcOptions::check_power)},
};
INSTANTIATE_TEST_SUITE_P(Power, Drc, ::testing::ValuesIn(power_cases),
                         [](const auto& info) { return std::string(info.param.name); });

const DrcCase type_cases[] = {
    {"OutputShortListsSortedMembersOnce",
     [] {
       // U10 sorts before U9 byte by byte, an array pin before any plain pin.
       return ModuleBuilder()
           .instance("U9", "OUT").instance("U10", "OUT").instance("U2", "OUT").instance("R1", "R")
           .connect({pin("U9", "Y")}, {pin("U10", "Y")})
           .connect({pin("U10", "Y")}, {element("U2", "Y", 1), pin("R1", "1")})
           .build();
     },
     {{"DRC-E004",
       "Output-to-output short: 3 outputs connected on same net (U2.Y[1], U10.Y, U9.Y)", 3}},
     only(&DrcOptions::check_type_mismatch)},
    {"ShortSpanSkipsMembersWithoutLocation",
     [] {
       // Sorted: A.x (no such instance), B.Y (no span), C.Y, port:P.
       ModuleBuilder b;
       b.instance("C", "OUT").instance("B", "OUT");
       b.last().span.reset();
       return b.port_("P", PinType::Passive)
           .connect({pin("C", "Y")}, {pin("B", "Y"), pin("A", "x"), port("P")})
           .build();
     },
     {{"DRC-E004", "Output-to-output short: 2 outputs connected on same net (B.Y, C.Y)", 1}},
     only(&DrcOptions::check_type_mismatch)},
    {"ShortAtZeroSpanWhenNoMemberHasOne",
     [] {
       // With both spans reset, no member has a location, so the finding falls back to the zero
       // span.
       ModuleBuilder b;
       b.instance("A", "OUT");
       b.last().span.reset();
       b.instance("B", "OUT");
       b.last().span.reset();
       return b.connect({pin("A", "Y")}, {pin("B", "Y")}).build();
     },
     {{"DRC-E004", "Output-to-output short: 2 outputs connected on same net (A.Y, B.Y)", 0}},
     only(&DrcOptions::check_type_mismatch)},
    {"UndrivenInputs",
     [] {
       return ModuleBuilder()
           .instance("U2", "IN").instance("U1", "IN")      // inputs only
           .instance("U3", "IN").instance("G1", "GND")     // ground does not drive
           .instance("U4", "IN")                           // a port drives
           .instance("U5", "IN").instance("X1", "NCP")     // a no-connect pin does not drive
           .port_("EXT", PinType::Input)
           .connect({pin("U2", "A")}, {pin("U1", "A")})
           .connect({pin("U3", "A")}, {pin("G1", "G")})
           .connect({pin("U4", "A")}, {port("EXT")})
           .connect({pin("U5", "A")}, {pin("X1", "NC")})
           .build();
     },
     {{"DRC-E005", "Undriven input pin: U1.A has no driver on net", 2},
      {"DRC-E005", "Undriven input pin: U2.A has no driver on net", 1},
      {"DRC-E005", "Undriven input pin: U3.A has no driver on net", 3},
      {"DRC-E005", "Undriven input pin: U5.A has no driver on net", 6}},
     only(&DrcOptions::check_type_mismatch)},
    {"OpenCollector",
     [] {
       return ModuleBuilder()
           .instance("Q1", "OC").instance("U1", "IN")                        // no pull-up
           .instance("Q2", "OC").instance("U2", "IN").instance("R1", "R")    // pulled up
           .instance("Y1", "OUT").instance("Y2", "OUT").instance("Q3", "OC")
           .connect({pin("Q1", "Q")}, {pin("U1", "A")})
           .connect({pin("Q2", "Q")}, {pin("U2", "A"), pin("R1", "1")})
           .connect({pin("Y1", "Y")}, {pin("Y2", "Y"), pin("Q3", "Q")})
           .build();
     },
     {{"DRC-E006", "Open collector pin Q1.Q without pull-up resistor on net", 1},
      // At the first sorted member: Q3.Q sorts before Y1.Y.
      {"DRC-E004", "Output-to-output short: 2 outputs connected on same net (Y1.Y, Y2.Y)", 8},
      {"DRC-E006", "Open collector pin Q3.Q without pull-up resistor on net", 8}},
     only(&DrcOptions::check_type_mismatch)},
    {"TypesFollowTheFirstInstanceOfAName",
     [] {
       // A second instance of a name shares the first one's pin nodes, and its pins take their
       // types from the first one's part: none here, so U1.Y and U3.Y drive nothing.
       return ModuleBuilder()
           .instance("U1", "child_module").instance("U1", "OUT").instance("U2", "OUT")
           .instance("U3", "IN").instance("U3", "OUT").instance("U4", "IN")
           .connect({pin("U1", "Y")}, {pin("U2", "Y")})
           .connect({pin("U3", "Y")}, {pin("U4", "A")})
           .build();
     },
     {{"DRC-E005", "Undriven input pin: U4.A has no driver on net", 6}},
     only(&DrcOptions::check_type_mismatch)},
};
INSTANTIATE_TEST_SUITE_P(TypeMismatch, Drc, ::testing::ValuesIn(type_cases),
                         [](const auto& info) { return std::string(info.param.name); });

const DrcCase naming_and_param_cases[] = {
    {"DuplicatesBeforeCaseGroups",
     [] {
       return ModuleBuilder()
           .instance("R1", "R").instance("R1", "R").instance("M1", "child_module")
           .instance("M1", "child_module").instance("R1", "R")
           .port_("Vin", PinType::Power).port_("clk", PinType::Input).port_("SDA", PinType::Input)
           .net_("VIN", PinType::Power).net_("CLK", PinType::Input).net_("Clk", PinType::Input)
           .net_("SDA", PinType::Input)  // exactly the same name: no finding
           .build();
     },
     {{"DRC-E007", "Duplicate instance name: 'R1' already exists in module 'top'", 2},
      {"DRC-E007", "Duplicate instance name: 'M1' already exists in module 'top'", 4},
      {"DRC-E007", "Duplicate instance name: 'R1' already exists in module 'top'", 5},
      {"DRC-W005", "Similar labels differing only in case: 'CLK', 'Clk', 'clk'", 0},
      {"DRC-W005", "Similar labels differing only in case: 'VIN', 'Vin'", 0},
      // Net usage runs whatever the options.
      {"W_NET_UNUSED", "net `VIN` is declared in `nets {}` but no pin or tap references it", 0},
      {"W_NET_UNUSED", "net `CLK` is declared in `nets {}` but no pin or tap references it", 0},
      {"W_NET_UNUSED", "net `Clk` is declared in `nets {}` but no pin or tap references it", 0},
      {"W_NET_UNUSED", "net `SDA` is declared in `nets {}` but no pin or tap references it", 0}},
     only(&DrcOptions::check_naming)},
    {"RequiredParameters",
     [] {
       ModuleBuilder b;
       b.instance("R1", "REQ");  // leaves out both required parameters
       b.instance("R2", "REQ");
       b.last().params.push_back(set_param("value"));
       b.last().params.push_back(set_param("power"));
       b.instance("R3", "REQ");
       b.last().params.push_back(set_param("power"));
       // Instances of child_module and missing_part yield no parameter finding.
       b.instance("M1", "child_module").instance("X1", "missing_part");
       return b.build();
     },
     {{"DRC-W006", "Missing required parameter 'value' for instance 'R1' (type 'REQ')", 1},
      {"DRC-W006", "Missing required parameter 'power' for instance 'R1' (type 'REQ')", 1},
      {"DRC-W006", "Missing required parameter 'value' for instance 'R3' (type 'REQ')", 3}},
     only(&DrcOptions::check_params)},
};
INSTANTIATE_TEST_SUITE_P(NamingAndParams, Drc, ::testing::ValuesIn(naming_and_param_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// In the second case net X is connected but never declared, and there is no declared net or tap,
// so nothing is reported.
const DrcCase usage_cases[] = {
    {"TapsAndNetsWhateverTheOptions",
     [] {
       return ModuleBuilder()
           .net_("A", PinType::Passive)   // named by a connection: used, feeds tap TA
           .net_("B", PinType::Passive)   // only a tap names it: used
           .net_("C", PinType::Passive)   // only a bundles block names it: unused
           .net_("D", PinType::Passive)   // nothing names it
           .tap("TA", "A", 10)
           .tap("TB", "B", 11)            // fed through its own pin
           .tap("TB2", "B", 12)           // orphan
           .tap("TE", "E", 13)            // a bus element of its pin feeds it
           .connect({port("P")}, {net("A")})
           .connect({pin("TB", "pin")}, {port("P")})
           .connect({element("TE", "pin", 4)}, {signal("TB2", "pin", "x")})
           .bundle_connect({net("C")}, {pin("TB2", "pin")})
           .build();
     },
     {{"W_NET_TAP_ORPHAN",
       "net tap `TB2` on net `B` has no incoming connection \xE2\x80\x94 it is dangling on the "
       "schematic",
       12},
      {"W_NET_UNUSED", "net `C` is declared in `nets {}` but no pin or tap references it", 0},
      {"W_NET_UNUSED", "net `D` is declared in `nets {}` but no pin or tap references it", 0}},
     none},
    {"NothingWithoutNetsOrTaps",
     [] { return ModuleBuilder().port_("P", PinType::Input).connect({port("P")}, {net("X")}).build(); },
     {},
     none},
};
INSTANTIATE_TEST_SUITE_P(NetUsage, Drc, ::testing::ValuesIn(usage_cases),
                         [](const auto& info) { return std::string(info.param.name); });

const DrcCase ignore_cases[] = {
    {"ByTheInstancesLine",
     [] {
       ModuleBuilder b;
       b.instance("U1", "NCP", 1);
       b.last().drc_ignore = {"DRC-E001"};
       b.instance("U2", "IN", 1);  // declared on the same line: suppressed too
       b.instance("U3", "IN", 2);
       b.last().drc_ignore = {"DRC-W004", "DRC-W002", "W_NET_UNUSED"};
       b.instance("U4", "IN");
       b.last().span = Span{};  // located nowhere: matches no finding, not even those at line 0
       b.last().drc_ignore = {"DRC-E001", "DRC-W002", "W_NET_UNUSED"};
       // U1's NC pin is connected to a port, so its W004 stays even though its E001 is ignored.
       // U1.A and U2.A are unconnected, but both are suppressed.
       return b.net_("GND", PinType::Ground)
           .connect({pin("U1", "NC")}, {port("P")})
           .build();
     },
     // U3's codes match no finding on its line, and the located-nowhere findings always stay.
     {{"DRC-W004", "NoConnect pin U1.NC has connections (should be unconnected)", 1},
      {"DRC-E001", "Unconnected pin: U3.A (Input)", 2},
      {"DRC-E001", "Unconnected pin: U4.A (Input)", 0},
      {"DRC-W002", "Supply net 'GND' has no supply-type pin connected", 0},
      {"W_NET_UNUSED", "net `GND` is declared in `nets {}` but no pin or tap references it", 0}},
     DrcOptions{true, true, false, true, false}},
};
INSTANTIATE_TEST_SUITE_P(Ignore, Drc, ::testing::ValuesIn(ignore_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// All groups together come out in check order: unconnected, power, drivers, names, parameters,
// net usage.
TEST(DrcOrder, GroupsInCheckOrder) {
  const IrModule module = ModuleBuilder()
                              .instance("U1", "IN")
                              .instance("U1", "IN")
                              .instance("P1", "PWR")
                              .instance("R1", "REQ")
                              .instance("Y1", "OUT")
                              .instance("Y2", "OUT")
                              .net_("N", PinType::Input)
                              .net_("n", PinType::Input)
                              .connect({pin("Y1", "Y")}, {pin("Y2", "Y")})
                              .connect({pin("P1", "VCC")}, {pin("U1", "A")})
                              .build();
  expect_findings(
      run_drc(module, standard_parts(), DrcOptions{}),
      {{"DRC-E001", "Unconnected pin: R1.P (Passive)", 4},
       {"DRC-E002", "Supply pin P1.VCC not connected to any supply net", 3},
       {"DRC-E004", "Output-to-output short: 2 outputs connected on same net (Y1.Y, Y2.Y)", 5},
       {"DRC-E007", "Duplicate instance name: 'U1' already exists in module 'top'", 2},
       {"DRC-W005", "Similar labels differing only in case: 'N', 'n'", 0},
       {"DRC-W006", "Missing required parameter 'value' for instance 'R1' (type 'REQ')", 4},
       {"DRC-W006", "Missing required parameter 'power' for instance 'R1' (type 'REQ')", 4},
       {"W_NET_UNUSED", "net `N` is declared in `nets {}` but no pin or tap references it", 0},
       {"W_NET_UNUSED", "net `n` is declared in `nets {}` but no pin or tap references it", 0}});
}

TEST(DrcOrder, DebugTextOrder) {
  // Each entry sorts strictly before the next: element, signal, pin, longer pin name, net, then a
  // port with the same text as the net.
  const NetNode sorted[] = {element("U1", "D", 0), signal("U1", "b", "s"), pin("U1", "D"),
                            pin("U1", "D2"), net("A"), port("A")};
  // Both directions are checked, so the order is strict and no two neighbours compare equal.
  for (std::size_t i = 0; i + 1 < std::size(sorted); ++i) {
    EXPECT_TRUE(debug_text_order(sorted[i], sorted[i + 1])) << i;
    EXPECT_FALSE(debug_text_order(sorted[i + 1], sorted[i])) << i;
  }
  const IrModule module = ModuleBuilder().instance("Y1", "OUT").instance("U1", "IN").build();
  // Only output-typed nodes are labelled. U1.A, an input, and port Y1, despite sharing an
  // instance's name, are dropped, and the element keeps its index.
  EXPECT_EQ(output_labels({pin("U1", "A"), element("Y1", "Y", 2), pin("Y1", "Y"), port("Y1")},
                          module, standard_parts()),
            (std::vector<std::string>{"Y1.Y[2]", "Y1.Y"}));
}

}  // namespace
}  // namespace vorn
