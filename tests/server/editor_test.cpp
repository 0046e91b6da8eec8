// Completion, hover, references and the document outline through the built binary, on one
// document that imports a part from a library next to it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "lsp_client.hpp"
#include "sensors_library.hpp"

namespace vorn::test {
namespace {

// Three local parts, modules that instantiate them and one another, an empty module, and an
// instance of the part imported from the library beside this file. The text is all ASCII, so the
// byte widths below equal character counts.
constexpr std::string_view document = R"(use sensors::{Thermistor}

/// Dual op-amp, one half used.
part OpAmp {
    pins {
        inp: input @3
        inn: input @2
        out: output @1
        vcc: power @8
        gnd: ground @4
    }
    symbol: op_amp
    footprints {
        default: "SOIC-8"
    }
}

part Osc {
    pins {
        sync: input
        oe: bidirectional
        clk: output @2
    }
    symbol: crystal
}

part Resistor {
    pins {
        a: passive @1
        b: passive @2
    }
    symbol: resistor
}

module Buffer {
    instances {
        U1: OpAmp nc: [inp, inn] show_pin_labels: true
        R1: Resistor(value: 10k)
    }
    nets {
        VCC: power
        GND: ground
    }
}

module Rack {
    instances {
        B3: Buffer
    }
}

module Top {
    instances {
        B1: Buffer
        X1: Osc(sync: 1) nc: [clk]
        B2: Buffer nc: [VCC]
        T1: Thermistor nc: [b]
    }
}

module Spare {
}
)";

// The position of the first occurrence of `snippet`, moved on by `offset` characters. line_range
// and block_range rely on this matching document.find.
json at(std::string_view snippet, std::size_t offset = 0) { return position_in(document, snippet, offset); }

// The position just past `snippet`, where a cursor sits after typing it.
json after(std::string_view snippet) { return at(snippet, snippet.size()); }

// A range on the start's line whose end character is the start's plus `width`, even when the width
// runs past that line.
json range(const json& start, std::size_t width) {
  json end = start;
  end["character"] = start["character"].get<std::size_t>() + width;
  return json{{"start", start}, {"end", end}};
}

// From the first occurrence of `from` to the end of its line.
json line_range(std::string_view from) {
  const std::size_t start = document.find(from);
  // For example, "B3: Buffer" has ten characters before its newline, so the range is ten wide.
  return range(at(from), document.find('\n', start) - start);
}

// From the first occurrence of `from` through the next "}" that starts a line: the width runs on
// across the line breaks, as ranges of multi-line spans do.
json block_range(std::string_view from) {
  const std::size_t start = document.find(from);
  // For "module Spare {\n}", the "\n}" is found 14 bytes on. Adding 2 counts the newline and the
  // brace, which gives a width of 16 on the start line.
  return range(at(from), document.find("\n}", start) + 2 - start);
}

json item(std::string_view label, int kind, std::string_view detail) {
  return json{{"label", label}, {"kind", kind}, {"detail", detail}};
}

// Completion item kinds as numbered by the Language Server Protocol.
constexpr int field = 5, class_ = 7, module_ = 9, keyword = 14, snippet = 15, enum_member = 20,
              struct_ = 22;

// The list offered outside any pin context: keywords, pin electrical types and symbol templates,
// then the local parts, the imported part and the modules, with each count in the detail.
json default_items() {
  json items = json::array();
  for (const char* word : {"part", "module", "pins", "instances", "connections", "nets", "symbol",
                           "params", "footprints", "metadata", "use"}) {
    items.push_back(item(word, keyword, "vorn keyword"));
  }
  for (const char* word : {"passive", "input", "output", "power", "tristate", "open_collector",
                           "open_emitter"}) {
    items.push_back(item(word, enum_member, "pin electrical type"));
  }
  for (const char* word : {"resistor", "resistor_vertical", "capacitor", "inductor",
                           "transistor_npn", "transistor_pnp", "transistor_nmos",
                           "transistor_pmos", "op_amp", "ic", "connector", "crystal", "diode",
                           "led", "zener", "power_flag", "gnd_flag"}) {
    items.push_back(item(word, class_, "builtin symbol template"));
  }
  for (const json& extra :
       {item("OpAmp", struct_, "part (5 pins)"), item("Osc", struct_, "part (3 pins)"),
        item("Resistor", struct_, "part (2 pins)"),
        item("Thermistor", struct_, "imported part (2 pins)"),
        item("Buffer", module_, "module (2 instances)"), item("Rack", module_, "module (1 instances)"),
        item("Top", module_, "module (4 instances)"), item("Spare", module_, "module (0 instances)")}) {
    items.push_back(extra);
  }
  return items;
}

json markdown(std::string_view value) {
  return json{{"contents", {{"kind", "markdown"}, {"value", value}}}};
}

// All tests share one temporary directory that holds sensors.vlib beside main.vorn, so the
// document's use line resolves. Each test starts a fresh server and opens the document.
class EditorRequests : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vorn-editor-XXXXXX").string();
    // mkdtemp fills in the XXXXXX in place, so it needs the writable buffer of `pattern`. It
    // returns null on failure.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    directory = pattern;
    std::ofstream(directory / "sensors.vlib") << sensors_library;
    uri = "file://" + (directory / "main.vorn").string();
  }

  static void TearDownTestSuite() { std::filesystem::remove_all(directory); }

  void SetUp() override {
    server.initialize();
    server.notify("textDocument/didOpen", did_open(uri, document));
    // The open's publish is read here so it cannot be taken for the answer to a test's first
    // request.
    ASSERT_TRUE(server.next_publish().is_object());
  }

  void TearDown() override { server.shut_down(); }

  // The answer to one request at `position` of the document (or of `at_uri`).
  json ask(std::string_view method, const json& position, const std::string& at_uri = uri) {
    // Gives "no answer" when no message arrives and "no result" when the reply lacks one, so such
    // failures compare unequal. A null result stays null.
    json params{{"textDocument", {{"uri", at_uri}}}, {"position", position}};
    if (method == "textDocument/references") params["context"] = {{"includeDeclaration", true}};
    // Each request gets a fresh id, which is checked against the reply's id.
    server.request(++id, method, params);
    const auto answer = server.read_message();
    if (!answer) return "no answer";
    EXPECT_EQ((*answer)["id"], id);
    return (*answer).value("result", json("no result"));
  }

  json complete(const json& position) { return ask("textDocument/completion", position); }
  json hover(const json& position) { return ask("textDocument/hover", position); }

  static inline std::filesystem::path directory;
  static inline std::string uri;
  ServerProcess server;
  int id = 0;
};

TEST_F(EditorRequests, CompletionInEveryContext) {
  const json show_pin_labels = json::array(
      {item("true", keyword, "force every pin label visible on this instance"),
       item("false", keyword, "hide every pin label on this instance")});
  // After "show_pin_labels: " only the two boolean values are offered, each with its own detail.
  EXPECT_EQ(complete(after("U1: OpAmp nc: [inp, inn] show_pin_labels: ")), show_pin_labels);
  // What follows the property holds no ":" and no "[", up to the end of the line.
  EXPECT_EQ(complete(after("show_pin_labels: true")), show_pin_labels);

  // Inside a pin list, also with the list going on behind the cursor.
  const json opamp_pins = json::array(
      {item("inp", field, "input pin"), item("inn", field, "input pin"),
       item("out", field, "output pin"), item("vcc", field, "power pin"),
       item("gnd", field, "ground pin")});
  EXPECT_EQ(complete(after("U1: OpAmp nc: [")), opamp_pins);
  EXPECT_EQ(complete(after("U1: OpAmp nc: [inp, ")), opamp_pins);
  EXPECT_EQ(complete(after("X1: Osc(sync: 1) nc: [")),
            json::array({item("sync", field, "input pin"), item("oe", field, "bidirectional pin"),
                         item("clk", field, "output pin")}));
  // An imported part's pins; a module instance has no part, so no pins.
  EXPECT_EQ(complete(after("T1: Thermistor nc: [")),
            json::array({item("a", field, "passive pin"), item("b", field, "passive pin")}));
  EXPECT_EQ(complete(after("B2: Buffer nc: [")), json::array());

  // Before the bracket: "all", and the whole list of the part's pins.
  EXPECT_EQ(complete(after("U1: OpAmp nc: ")),
            json::array({item("all", keyword, "suppress DRC for all pins on this instance"),
                         item("[inp, inn, out, vcc, gnd]", snippet,
                              "all OpAmp pins \xE2\x80\x94 remove unwanted entries")}));
  // "sync:" ends in "nc:".
  EXPECT_EQ(complete(after("X1: Osc(sync: ")),
            json::array({item("all", keyword, "suppress DRC for all pins on this instance"),
                         item("[sync, oe, clk]", snippet,
                              "all Osc pins \xE2\x80\x94 remove unwanted entries")}));
  // Without a part there is no pin list to offer, so only "all" remains.
  EXPECT_EQ(complete(after("B2: Buffer nc: ")),
            json::array({item("all", keyword, "suppress DRC for all pins on this instance")}));

  // A closed pin list, a line without "nc:", a line past the text, a character past the line.
  EXPECT_EQ(complete(after("U1: OpAmp nc: [inp, inn]")), default_items());
  EXPECT_EQ(complete(after("X1: Osc(sync: 1) nc: [clk]")), default_items());
  EXPECT_EQ(complete(at("module Top")), default_items());
  EXPECT_EQ(complete(json{{"line", 500}, {"character", 0}}), default_items());
  // Character 900 is clamped to the end of the U1 line, which ends in "show_pin_labels: true",
  // hence the boolean items.
  EXPECT_EQ(complete(json{{"line", at("U1: OpAmp")["line"]}, {"character", 900}}), show_pin_labels);

  // A document that was never opened gives a null result, not the defaults.
  EXPECT_EQ(ask("textDocument/completion", at("part"), "file:///nowhere/else.vorn"), nullptr);
}

TEST_F(EditorRequests, HoverOnEachKind) {
  // The cursor lies inside the pin type "input", and the hover describes that type.
  EXPECT_EQ(hover(after("inp: inp")), markdown("**input** - Signal input pin, must be driven"));
  EXPECT_EQ(hover(after("vcc: pow")),
            markdown("**power** - Power supply pin, must connect to power net"));
  EXPECT_EQ(hover(at("ground @4")), nullptr);  // no keyword text, and nothing of that name
  // Right after a word the probe is the character behind it.
  EXPECT_EQ(hover(after("U1")), nullptr);

  // Offset 5 lands on "OpAmp" in its declaration. Pins are listed with capitalised types, and with
  // their number when one is given, followed by the symbol and the default footprint.
  EXPECT_EQ(hover(at("part OpAmp", 5)),
            markdown("### part `OpAmp`\n\n"
                     "**Pins:**\n"
                     "- `inp`: Input @3\n"
                     "- `inn`: Input @2\n"
                     "- `out`: Output @1\n"
                     "- `vcc`: Power @8\n"
                     "- `gnd`: Ground @4\n"
                     "\n"
                     "**Symbol:** `op_amp`\n\n"
                     "**Footprint:** `SOIC-8`\n"));
  // Hovering the part name in an instance shows the part. Osc has no footprints, so there is no
  // footprint line, and "sync" shows no number.
  EXPECT_EQ(hover(at("X1: Osc", 5)),
            markdown("### part `Osc`\n\n"
                     "**Pins:**\n"
                     "- `sync`: Input\n"
                     "- `oe`: Bidirectional\n"
                     "- `clk`: Output @2\n"
                     "\n"
                     "**Symbol:** `crystal`\n\n"));
  // The cursor ends the "B3: Buffer" line, yet Buffer is found; its instances are listed, then its
  // nets.
  EXPECT_EQ(hover(after("B3: Buffer")),
            markdown("### module `Buffer`\n\n"
                     "**Instances:**\n"
                     "- `U1`: OpAmp\n"
                     "- `R1`: Resistor\n"
                     "\n"
                     "**Nets:**\n"
                     "- `VCC`\n"
                     "- `GND`\n"));
  // Without nets the Nets heading is left out, and an empty module gives only its title.
  EXPECT_EQ(hover(at("module Top", 8)),
            markdown("### module `Top`\n\n"
                     "**Instances:**\n"
                     "- `B1`: Buffer\n"
                     "- `X1`: Osc\n"
                     "- `B2`: Buffer\n"
                     "- `T1`: Thermistor\n"
                     "\n"));
  EXPECT_EQ(hover(at("module Spare", 7)), markdown("### module `Spare`\n\n"));
  // On an instance name, the hover gives the type and the module that declares the instance, also
  // for the imported Thermistor.
  EXPECT_EQ(hover(at("U1: OpAmp")),
            markdown("**Instance** `U1` : `OpAmp`\n\nDefined in module `Buffer`"));
  EXPECT_EQ(hover(at("T1: Thermistor")),
            markdown("**Instance** `T1` : `Thermistor`\n\nDefined in module `Top`"));

  // A part of the imported library, a net, a closing brace, a blank line, an unstored document.
  EXPECT_EQ(hover(at("Thermistor}")), nullptr);
  EXPECT_EQ(hover(at("VCC: power")), nullptr);
  EXPECT_EQ(hover(at("}\n\nmodule Rack")), nullptr);
  EXPECT_EQ(hover(at("\n\n/// Dual", 1)), nullptr);
  EXPECT_EQ(ask("textDocument/hover", at("part"), "file:///nowhere/else.vorn"), nullptr);
}

// Each use is a location covering its whole instance line. The declaration is left out even though
// ask sets includeDeclaration.
TEST_F(EditorRequests, ReferencesOfALocalModule) {
  const auto location = [](const json& found) { return json{{"uri", uri}, {"range", found}}; };
  // Module order, then instance order; never the declaration.
  EXPECT_EQ(ask("textDocument/references", at("module Buffer", 8)),
            json::array({location(line_range("B3: Buffer")), location(line_range("B1: Buffer")),
                         location(line_range("B2: Buffer nc: [VCC]"))}));
  // Asking from a use of Buffer gives the same list as asking from its declaration.
  EXPECT_EQ(ask("textDocument/references", after("B3: Buffer")),
            ask("textDocument/references", at("module Buffer", 8)));
  // A module with no uses gives an empty array, whereas the cases below give null.
  EXPECT_EQ(ask("textDocument/references", at("module Spare", 7)), json::array());
  EXPECT_EQ(ask("textDocument/references", at("module Top", 7)), json::array());

  // A part, an instance, a keyword, a blank, an unstored document.
  EXPECT_EQ(ask("textDocument/references", at("part Resistor", 5)), nullptr);
  EXPECT_EQ(ask("textDocument/references", at("B1: Buffer")), nullptr);
  // Offset 0 of "module Rack" is the keyword, which has no references.
  EXPECT_EQ(ask("textDocument/references", at("module Rack")), nullptr);
  EXPECT_EQ(ask("textDocument/references", at("\n\nmodule Rack", 1)), nullptr);
  EXPECT_EQ(ask("textDocument/references", at("module Rack", 7), "file:///nowhere/else.vorn"),
            nullptr);
}

TEST_F(EditorRequests, DocumentSymbolsWithAndWithoutChildren) {
  const auto symbol = [](std::string_view name, std::string_view detail, int kind,
                         const json& where) {
    // The range and the selection range are the same: the whole declaration, or the whole line.
    return json{{"name", name}, {"detail", detail}, {"kind", kind}, {"range", where},
                {"selectionRange", where}};
  };
  const auto with_children = [](json parent, json children) {
    parent["children"] = std::move(children);
    return parent;
  };
  // Symbol kinds as numbered by the Language Server Protocol.
  constexpr int module_kind = 2, field_kind = 8, variable_kind = 13, struct_kind = 23;
  // OpAmp's range starts at its doc comment and runs to a closing brace on a later line. Modules
  // list instances before nets in their children, and Spare, having none, has no children member.
  const json expected = json::array({
      symbol("OpAmp", "5 pins", struct_kind, block_range("/// Dual op-amp")),
      symbol("Osc", "3 pins", struct_kind, block_range("part Osc")),
      symbol("Resistor", "2 pins", struct_kind, block_range("part Resistor")),
      with_children(symbol("Buffer", "2 instances", module_kind, block_range("module Buffer")),
                    json::array({
                        symbol("U1", "OpAmp", field_kind, line_range("U1: OpAmp")),
                        symbol("R1", "Resistor", field_kind, line_range("R1: Resistor")),
                        symbol("VCC", "net (power)", variable_kind, line_range("VCC: power")),
                        symbol("GND", "net (ground)", variable_kind, line_range("GND: ground")),
                    })),
      with_children(symbol("Rack", "1 instances", module_kind, block_range("module Rack")),
                    json::array({symbol("B3", "Buffer", field_kind, line_range("B3: Buffer"))})),
      with_children(symbol("Top", "4 instances", module_kind, block_range("module Top")),
                    json::array({
                        symbol("B1", "Buffer", field_kind, line_range("B1: Buffer")),
                        symbol("X1", "Osc", field_kind, line_range("X1: Osc")),
                        symbol("B2", "Buffer", field_kind, line_range("B2: Buffer")),
                        symbol("T1", "Thermistor", field_kind, line_range("T1: Thermistor")),
                    })),
      symbol("Spare", "0 instances", module_kind, block_range("module Spare")),
  });
  // These ids are set directly rather than through ask, and the never-opened document is answered
  // with null.
  server.request(1, "textDocument/documentSymbol", json{{"textDocument", {{"uri", uri}}}});
  EXPECT_EQ(server.read_message(), response(1, expected));
  server.request(2, "textDocument/documentSymbol",
                 json{{"textDocument", {{"uri", "file:///nowhere/else.vorn"}}}});
  EXPECT_EQ(server.read_message(), response(2, nullptr));
}

}  // namespace
}  // namespace vorn::test
