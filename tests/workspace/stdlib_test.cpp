// The built-in standard library as it lies in the source tree: every part library must read cleanly
// and hold the parts users rely on by name.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "syntax/ast.hpp"
#include "syntax/parse_source.hpp"
#include "workspace/stylesheet.hpp"

namespace vorn {
namespace {

// Reads a file below the stdlib directory of the source tree; VORN_SOURCE_DIR must expand to a
// string literal for the concatenation. A missing file is not reported here and yields an empty
// string, which only the first library test checks for.
std::string read_stdlib_file(std::string_view relative) {
  std::ifstream in(std::string(VORN_SOURCE_DIR "/stdlib/") + std::string(relative),
                   std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// What one part library must hold: its file base name, the version on its header line, its
// requirement, whether its parts have a default footprint, and its part names in file order.
struct LibraryCase {
  std::string_view base;
  std::string_view toolchain;    // version in the header line
  std::string_view requirement;  // `vorn_version` of the library block
  bool has_footprints;
  std::vector<std::string_view> parts;
};

const std::vector<LibraryCase>& library_cases() {
  // Fifteen libraries whose part counts add up to 112, the total checked at the end. Some names
  // recur in more than one library, e.g. SwitchSPST in electromechanical and switches. Only signal
  // uses 0.5.0 and >=0.5.0.
  static const std::vector<LibraryCase> cases = {
      {"antenna", "0.2.1", ">=0.1.0", true, {"AntennaMonopole", "AntennaDipole", "AntennaLoop"}},
      {"connector",
       "0.2.1",
       ">=0.1.0",
       true,
       {"Connector1", "Connector2", "Connector3", "Connector4", "Connector5", "Connector6",
        "Connector8", "Connector10", "Connector12", "Connector2x4", "Connector2x5", "Connector2x10",
        "Connector2x4Alt", "Connector2x5Alt", "Connector2x10Alt"}},
      {"electromechanical",
       "0.2.1",
       ">=0.1.0",
       true,
       {"SwitchSPST", "SwitchSPDT", "SwitchDPDT", "RelayCoil", "RelayContact"}},
      {"ic",
       "0.2.1",
       ">=0.1.0",
       true,
       {"OpAmp", "LM358", "Regulator3Pin", "OpAmpSignal", "OpAmpPower", "Timer555", "Logic74HC00",
        "STM32F103C8", "RP2350A", "ATmega328P"}},
      {"measurement",
       "0.2.1",
       ">=0.1.0",
       true,
       {"TestPoint", "ScopeProbe", "Ammeter", "Voltmeter", "Ohmmeter", "DMM"}},
      {"optical", "0.2.1", ">=0.1.0", false, {"Photodiode", "Phototransistor", "Optocoupler"}},
      {"passive",
       "0.2.1",
       ">=0.1.0",
       true,
       {"Resistor", "Capacitor", "Inductor", "ResistorV", "CapacitorP", "Fuse", "FerriteBead",
        "Potentiometer", "Transformer", "Battery", "VoltageSourceDC", "VoltageSourceAC",
        "CurrentSourceDC", "CurrentSourceAC", "ThermistorNTC", "ThermistorPTC", "Thermocouple"}},
      {"power",
       "0.2.1",
       ">=0.1.0",
       true,
       {"PWR", "PWRArrow", "GND", "GNDTriangle", "GNDEarth", "GNDProtective"}},
      {"semiconductor",
       "0.2.1",
       ">=0.1.0",
       true,
       {"Diode", "LED", "Zener", "NPN", "PNP", "NMOS", "PMOS", "Schottky", "TVS", "Crystal",
        "NMOS_Enh", "NMOS_Dep", "PMOS_Enh", "PMOS_Dep", "Photodiode", "Phototransistor",
        "Optocoupler"}},
      {"signal",
       "0.5.0",
       ">=0.5.0",
       true,
       {"SignalIn", "SignalOut", "SignalBidir", "SignalTristate", "SignalPassive"}},
      {"simulation", "0.2.1", ">=0.1.0", true, {"VCVS", "VCCS", "CCVS", "CCCS"}},
      {"sources",
       "0.2.1",
       ">=0.1.0",
       false,
       {"VDC", "VAC", "IDC", "IAC", "VCVS", "VCCS", "CCVS", "CCCS"}},
      {"switches",
       "0.2.1",
       ">=0.1.0",
       false,
       {"SwitchSPST", "SwitchSPDT", "SwitchDPDT", "RelayCoil", "RelayContact"}},
      {"thermal", "0.2.1", ">=0.1.0", false, {"ThermistorNTC", "ThermistorPTC", "Thermocouple"}},
      {"transducer",
       "0.2.1",
       ">=0.1.0",
       true,
       {"MotorDC", "MotorAC", "Speaker", "Buzzer", "Microphone"}},
  };
  // A function-local static, so the table is built once, on first use.
  return cases;
}

// Parses one library with parse_source and records a non-fatal failure showing the first
// diagnostic. The AST is returned either way, so the caller's lookups still run.
AstFile parse_library(std::string_view base) {
  std::string text = read_stdlib_file("parts/" + std::string(base) + ".vlib");
  ParseResult result = parse_source(text);
  EXPECT_TRUE(result.diagnostics.empty())
      << base << ": " << (result.diagnostics.empty() ? "" : result.diagnostics[0].message);
  return std::move(result.ast);
}

// Returns the first part with the given name. An absent name throws runtime_error, which gtest
// catches and reports as a failure of the running test.
const PartDef& find_part(const AstFile& file, std::string_view name) {
  auto it = std::find_if(file.parts.begin(), file.parts.end(),
                         [&](const PartDef& part) { return part.name == name; });
  if (it == file.parts.end()) throw std::runtime_error("missing part " + std::string(name));
  return *it;
}

// Returns the values of the first field with `key` that holds a list. A field with that key but
// another kind of value is passed over and the search goes on. No metadata or no match gives an
// empty vector.
std::vector<std::string> metadata_list(const PartDef& part, std::string_view key) {
  if (!part.metadata) return {};
  for (const MetadataField& field : part.metadata->fields)
    if (field.key == key)
      if (auto* list = std::get_if<MetadataValue::List>(&field.value.value)) return list->values;
  return {};
}

// Same search as metadata_list, but for a field holding text; it returns an empty string when
// nothing matches.
std::string metadata_text(const PartDef& part, std::string_view key) {
  if (!part.metadata) return {};
  for (const MetadataField& field : part.metadata->fields)
    if (field.key == key)
      if (auto* text = std::get_if<MetadataValue::Text>(&field.value.value)) return text->value;
  return {};
}

// Every library: clean parse, the header and frame, the table's parts in order, and the shape every
// part shares (pads 1..N, a symbol, metadata with a description and categories).
TEST(StdlibParts, EveryLibraryParsesWithItsFrameAndParts) {
  std::size_t total = 0;
  for (const LibraryCase& lib : library_cases()) {
    SCOPED_TRACE(std::string(lib.base));
    std::string text = read_stdlib_file("parts/" + std::string(lib.base) + ".vlib");
    ASSERT_FALSE(text.empty());
    // When the text has no newline, find returns npos and substr takes the whole text.
    std::string first_line = text.substr(0, text.find('\n'));
    EXPECT_EQ(first_line, "# vorn-version: " + std::string(lib.toolchain));

    AstFile file = parse_library(lib.base);
    ASSERT_TRUE(file.library.has_value());
    // The library name is "@vorn/stdlib-" plus the base, e.g. "@vorn/stdlib-passive". Every
    // library shares the version, licence and single author checked below.
    EXPECT_EQ(file.library->name, "@vorn/stdlib-" + std::string(lib.base));
    EXPECT_EQ(file.library->version, "0.1.0");
    EXPECT_EQ(file.library->license, "MIT OR Apache-2.0");
    EXPECT_EQ(file.library->authors.size(), 1u);
    EXPECT_EQ(file.library->vorn_version, std::string(lib.requirement));
    // A part library holds only parts: no uses, modules, symbols or bundles.
    EXPECT_TRUE(file.uses.empty());
    EXPECT_TRUE(file.modules.empty());
    EXPECT_TRUE(file.symbols.empty());
    EXPECT_TRUE(file.bundles.empty());

    std::vector<std::string_view> names;
    for (const PartDef& part : file.parts) names.push_back(part.name);
    // The names are compared as a whole ordered vector, so a reordered, missing or extra part
    // fails.
    EXPECT_EQ(names, lib.parts);
    total += file.parts.size();

    for (const PartDef& part : file.parts) {
      SCOPED_TRACE(part.name);
      ASSERT_FALSE(part.pins.empty());
      for (std::size_t i = 0; i < part.pins.size(); ++i) {
        // Pads run 1..N in pin order, so the third pin must have pad 3, and no pin sets a side.
        EXPECT_EQ(part.pins[i].pad, static_cast<std::uint32_t>(i + 1)) << part.pins[i].name;
        EXPECT_FALSE(part.pins[i].side.has_value());
      }
      EXPECT_FALSE(part.symbol.name.empty());
      // Either every part of a library has a default footprint or none does, as the table's flag
      // says.
      EXPECT_EQ(part.footprints.default_.has_value(), lib.has_footprints);
      EXPECT_FALSE(metadata_text(part, "description").empty());
      EXPECT_FALSE(metadata_list(part, "categories").empty());
      // Only LM358 may have units; every other part must have none.
      EXPECT_EQ(part.units.empty(), part.name != "LM358");
    }
  }
  // The sum of the part lists in library_cases().
  EXPECT_EQ(total, 112u);
}

TEST(StdlibParts, ResistorPinsDefaultAndFootprints) {
  AstFile file = parse_library("passive");
  const PartDef& resistor = find_part(file, "Resistor");

  ASSERT_EQ(resistor.pins.size(), 2u);
  EXPECT_EQ(resistor.pins[0].name, "p1");
  EXPECT_EQ(resistor.pins[0].electrical_type, "passive");
  EXPECT_EQ(resistor.pins[0].pad, 1u);
  EXPECT_EQ(resistor.pins[1].name, "p2");
  EXPECT_EQ(resistor.pins[1].electrical_type, "passive");
  EXPECT_EQ(resistor.pins[1].pad, 2u);

  ASSERT_EQ(resistor.params.size(), 1u);
  EXPECT_EQ(resistor.params[0].name, "value");
  EXPECT_EQ(resistor.params[0].type_name, "Ohm");
  ASSERT_TRUE(resistor.params[0].default_.has_value());
  // The default is an SI value whose number 10 and prefix "k" are kept apart, not multiplied out.
  auto* si = std::get_if<Expr::SiValue>(&resistor.params[0].default_->node);
  ASSERT_NE(si, nullptr);
  EXPECT_EQ(si->value, 10.0);
  EXPECT_EQ(si->prefix, "k");

  EXPECT_EQ(resistor.symbol.name, "resistor");
  EXPECT_TRUE(resistor.symbol.args.empty());
  EXPECT_EQ(resistor.footprints.default_, "0603");
  // The default footprint plus four alternatives, compared in order.
  EXPECT_EQ(resistor.footprints.alternatives,
            (std::vector<std::string>{"0402", "0805", "1206", "2512"}));
  EXPECT_EQ(metadata_text(resistor, "description"), "Chip resistor");
  EXPECT_EQ(metadata_list(resistor, "categories"),
            (std::vector<std::string>{"passive", "resistor"}));
}

// Defaults of every written form: float, integer, string, SI values with and without a prefix.
TEST(StdlibParts, ParameterDefaultsKeepTheirWrittenForm) {
  AstFile passive = parse_library("passive");
  AstFile semiconductor = parse_library("semiconductor");
  AstFile ic = parse_library("ic");

  // .at(0) throws, and so fails the test, when the part has no parameters.
  const ParamDef& ratio = find_part(passive, "Transformer").params.at(0);
  EXPECT_EQ(ratio.type_name, "Float");
  ASSERT_TRUE(ratio.default_ && std::holds_alternative<Expr::Float>(ratio.default_->node));
  EXPECT_EQ(std::get<Expr::Float>(ratio.default_->node).value, 1.0);

  const ParamDef& rating = find_part(passive, "Fuse").params.at(0);
  EXPECT_EQ(rating.type_name, "Ampere");
  ASSERT_TRUE(rating.default_ && std::holds_alternative<Expr::Integer>(rating.default_->node));
  // The integer default 1 stays an Integer node even though the parameter's type is Ampere.
  EXPECT_EQ(std::get<Expr::Integer>(rating.default_->node).value, 1);

  const ParamDef& type_code = find_part(passive, "Thermocouple").params.at(0);
  EXPECT_EQ(type_code.type_name, "String");
  ASSERT_TRUE(type_code.default_ && std::holds_alternative<Expr::Str>(type_code.default_->node));
  EXPECT_EQ(std::get<Expr::Str>(type_code.default_->node).text, "K");

  const PartDef& ac = find_part(passive, "VoltageSourceAC");
  ASSERT_EQ(ac.params.size(), 2u);
  EXPECT_EQ(ac.params[1].name, "frequency");
  EXPECT_EQ(ac.params[1].type_name, "Hertz");

  const ParamDef& crystal = find_part(semiconductor, "Crystal").params.at(0);
  ASSERT_TRUE(crystal.default_ && std::holds_alternative<Expr::SiValue>(crystal.default_->node));
  EXPECT_EQ(std::get<Expr::SiValue>(crystal.default_->node).prefix, "M");

  const ParamDef& vout = find_part(ic, "Regulator3Pin").params.at(0);
  EXPECT_EQ(vout.name, "output_voltage");
  EXPECT_EQ(vout.type_name, "Volt");
}

// LM358 has an 8-pin package with two signal units, A and B, and a power unit _PWR. Each unit's
// pin map binds a unit pin name (`from`) to a package pin name (`to`).
TEST(StdlibParts, LM358HasThreeUnitsOverItsPackagePins) {
  AstFile file = parse_library("ic");
  const PartDef& lm358 = find_part(file, "LM358");

  EXPECT_EQ(lm358.symbol.name, "ic");
  EXPECT_EQ(lm358.symbol.args,
            (std::vector<SymbolArg>{{"left", 4}, {"right", 4}}));
  ASSERT_EQ(lm358.pins.size(), 8u);
  EXPECT_EQ(lm358.pins[3].name, "gnd");
  EXPECT_EQ(lm358.pins[3].electrical_type, "ground");

  ASSERT_EQ(lm358.units.size(), 3u);
  const UnitDef& a = lm358.units[0];
  const UnitDef& b = lm358.units[1];
  const UnitDef& pwr = lm358.units[2];
  EXPECT_EQ(a.name, "A");
  EXPECT_EQ(a.symbol.name, "op_amp_signal");
  EXPECT_EQ(a.pin_map, (std::vector<PinBinding>{{"inp", "inp_a"}, {"inm", "inm_a"}, {"out", "out_a"}}));
  EXPECT_EQ(b.name, "B");
  EXPECT_EQ(b.symbol.name, "op_amp_signal");
  EXPECT_EQ(b.pin_map, (std::vector<PinBinding>{{"inp", "inp_b"}, {"inm", "inm_b"}, {"out", "out_b"}}));
  EXPECT_EQ(pwr.name, "_PWR");
  EXPECT_EQ(pwr.symbol.name, "op_amp_power");
  // The power unit's vee binds to the package pin named gnd, the fourth package pin checked above.
  EXPECT_EQ(pwr.pin_map, (std::vector<PinBinding>{{"vcc", "vcc"}, {"vee", "gnd"}}));

  // Every unit pin names a real package pin.
  for (const UnitDef& unit : lm358.units)
    for (const PinBinding& binding : unit.pin_map)
      EXPECT_TRUE(std::any_of(lm358.pins.begin(), lm358.pins.end(),
                              [&](const PinDef& pin) { return pin.name == binding.to; }))
          << unit.name << "." << binding.from;
}

// Symbol template arguments and the large pin tables, where a slip in one row is easy to miss.
TEST(StdlibParts, SymbolArgumentsAndLargePinTables) {
  AstFile connector = parse_library("connector");
  AstFile ic = parse_library("ic");

  EXPECT_EQ(find_part(connector, "Connector1").symbol.args,
            (std::vector<SymbolArg>{{"count", 1}}));
  EXPECT_EQ(find_part(connector, "Connector2x10Alt").symbol.args,
            (std::vector<SymbolArg>{{"left", 10}, {"right", 10}, {"numbering", 1}}));
  EXPECT_EQ(find_part(connector, "Connector2x10Alt").pins.size(), 20u);
  EXPECT_EQ(find_part(connector, "Connector2x5").footprints.alternatives,
            (std::vector<std::string>{"PinHeader_2x05_P1.27mm", "IDC_2x05_P2.54mm"}));
  // UTF-8 em dash kept byte for byte.
  EXPECT_EQ(metadata_text(find_part(connector, "Connector2x5"), "description"),
            "10-pin dual-row connector (2x5) \xE2\x80\x94 common for ISP/AVR programmers");

  // Expected pin count and symbol arguments for one part, plus sampled pins as (index, (name,
  // electrical type)).
  struct PinCheck {
    std::string_view part;
    std::size_t count;
    std::vector<SymbolArg> args;
    std::vector<std::pair<std::size_t, std::pair<std::string_view, std::string_view>>> samples;
  };
  // The samples include the first and last indices, e.g. 0 and 47 of STM32F103C8's 48 pins, so a
  // shifted or dropped row changes the names checked.
  const PinCheck checks[] = {
      {"STM32F103C8", 48, {{"left", 12}, {"right", 12}, {"top", 12}, {"bottom", 12}},
       {{0, {"vbat", "power"}}, {16, {"pa7", "passive"}}, {20, {"pb10", "passive"}},
        {43, {"boot0", "input"}}, {47, {"vdd_3", "power"}}}},
      {"RP2350A", 60, {{"left", 15}, {"right", 15}, {"top", 15}, {"bottom", 15}},
       {{0, {"iovdd_1", "power"}}, {18, {"testen", "input"}}, {40, {"gp29", "passive"}},
        {55, {"qspi_ss", "passive"}}, {59, {"gnd_4", "ground"}}}},
      {"ATmega328P", 28, {{"left", 14}, {"right", 14}},
       {{2, {"txd", "output"}}, {18, {"d13", "passive"}}, {21, {"agnd", "ground"}},
        {27, {"a5", "passive"}}}},
      {"Logic74HC00", 14, {{"left", 7}, {"right", 7}},
       {{6, {"gnd", "ground"}}, {7, {"y3", "output"}}, {13, {"vcc", "power"}}}},
  };
  for (const PinCheck& check : checks) {
    SCOPED_TRACE(std::string(check.part));
    const PartDef& part = find_part(ic, check.part);
    // ASSERT stops this part's checks on a wrong count, so the sampled indices, all below the
    // expected count, stay inside the vector.
    ASSERT_EQ(part.pins.size(), check.count);
    EXPECT_EQ(part.symbol.args, check.args);
    for (const auto& [index, expected] : check.samples) {
      EXPECT_EQ(part.pins[index].name, expected.first);
      EXPECT_EQ(part.pins[index].electrical_type, expected.second);
    }
  }
}

// Same part names in two libraries differ in pins and footprints.
TEST(StdlibParts, SharedNamesDifferBetweenLibraries) {
  // Photodiode exists in both optical and semiconductor, with different first pin names and
  // footprints.
  AstFile optical = parse_library("optical");
  AstFile semiconductor = parse_library("semiconductor");
  const PartDef& a = find_part(optical, "Photodiode");
  const PartDef& b = find_part(semiconductor, "Photodiode");
  EXPECT_EQ(a.pins.at(0).name, "a");
  EXPECT_EQ(b.pins.at(0).name, "anode");
  EXPECT_FALSE(a.footprints.default_.has_value());
  EXPECT_EQ(b.footprints.default_, "SOD-323");
}

// A colour literal "#rrggbb" or "#rrggbbaa" packed as the reader packs it.
StyleValue color(std::uint32_t rgb, std::uint32_t alpha = 0xff) {
  // Splits 0xRRGGBB and repacks it with red in the lowest byte and alpha in the highest.
  // color(0xff4444) gives 0xff4444ff, while color(0x000000, 0) gives 0, a fully transparent
  // colour.
  std::uint32_t r = (rgb >> 16) & 0xff, g = (rgb >> 8) & 0xff, b = rgb & 0xff;
  return {StyleValue::Color{r | g << 8 | b << 16 | alpha << 24}};
}
StyleValue number(double value) { return {StyleValue::Number{value}}; }

// Both theme files must read without findings or imports into eight rules. The rules must use the
// same selectors in the same order and differ only in their values.
TEST(StdlibThemes, BothThemesReadIntoTheEightRules) {
  using Pseudo = StyleSelector::Pseudo;
  // The selector expected at each rule index, in file order: background, grid, universal, text,
  // wire, bus, pin, error.
  const StyleSelector selectors[] = {
      {Pseudo{PseudoElement::Background}}, {Pseudo{PseudoElement::Grid}},
      {StyleSelector::Universal{}},        {Pseudo{PseudoElement::Text}},
      {Pseudo{PseudoElement::Wire}},       {Pseudo{PseudoElement::Bus}},
      {Pseudo{PseudoElement::Pin}},        {Pseudo{PseudoElement::Error}},
  };
  struct Row {
    std::size_t rule;
    std::string_view name;
    StyleValue light, dark;
  };
  const StyleValue yes{StyleValue::Bool{true}};
  // Rows give each declaration's rule index, name and value in the light and dark themes. Rows of
  // one rule must follow the file's declaration order, because whole declaration vectors are
  // compared.
  const Row rows[] = {
      {0, "color", color(0xffffff), color(0x1e1e1e)},
      {1, "color", color(0xdcdcdc), color(0x444444)},
      {1, "sub_color", color(0xf0f0f0), color(0x333333)},
      {1, "visible", yes, yes},
      {2, "stroke_color", color(0x000000), color(0xd8d8d8)},
      {2, "stroke_width", number(0.25), number(0.25)},
      {2, "fill_color", color(0x000000, 0), color(0x000000, 0)},
      {2, "opacity", number(1.0), number(1.0)},
      {3, "font_size", number(1.27), number(1.27)},
      {3, "font_color", color(0x000000), color(0xe6e6e6)},
      {4, "color", color(0x006400), color(0x6fbf73)},
      {4, "width", number(0.25), number(0.25)},
      {5, "color", color(0x00008b), color(0x6c8cd5)},
      {5, "width", number(0.5), number(0.5)},
      {6, "stroke_color", color(0x000000), color(0xd8d8d8)},
      {6, "stroke_width", number(0.15), number(0.15)},
      {7, "color", color(0xff4444), color(0xff6e6e)},
      {7, "font_size", number(1.0), number(1.0)},
  };

  for (bool dark : {false, true}) {
    std::string_view path = dark ? "themes/dark.vstyle" : "themes/default.vstyle";
    SCOPED_TRACE(std::string(path));
    std::string text = read_stdlib_file(path);
    // Each theme file must begin with a line comment, which the stylesheet reader must accept
    // without findings.
    ASSERT_TRUE(text.starts_with("//"));
    auto [sheet, findings] = parse_stylesheet(text);
    EXPECT_TRUE(findings.empty()) << (findings.empty() ? "" : findings[0].message);
    EXPECT_TRUE(sheet.imports.empty());
    ASSERT_EQ(sheet.rules.size(), 8u);

    // For the theme being read, groups the rows' declarations by rule index.
    std::vector<std::vector<StyleDeclaration>> expected(8);
    for (const Row& row : rows)
      expected[row.rule].push_back({std::string(row.name), dark ? row.dark : row.light});
    for (std::size_t i = 0; i < 8; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(sheet.rules[i].selector, selectors[i]);
      EXPECT_EQ(sheet.rules[i].declarations, expected[i]);
    }
  }
}

// The licence must mention both MIT and Apache. The README must name the stdlib, five of the part
// libraries, the default theme and the text "0.1.0".
TEST(StdlibFiles, LicenseAndReadme) {
  std::string license = read_stdlib_file("LICENSE");
  EXPECT_NE(license.find("MIT"), std::string::npos);
  EXPECT_NE(license.find("Apache"), std::string::npos);
  std::string readme = read_stdlib_file("README.md");
  EXPECT_NE(readme.find("@vorn/stdlib"), std::string::npos);
  for (std::string_view path : {"parts/passive.vlib", "parts/semiconductor.vlib", "parts/ic.vlib",
                                "parts/power.vlib", "parts/connector.vlib",
                                "themes/default.vstyle", "0.1.0"})
    EXPECT_NE(readme.find(path), std::string::npos) << path;
}

}  // namespace
}  // namespace vorn
