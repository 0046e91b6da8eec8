// Parse throughput from `file` on about 1 MB of realistic source text, next to nlohmann::json
// parsing a JSON document of similar size; then the same text parsed as the server parses it
// (handing the items over), as it is and with an unfinished module at its end, as while someone
// types one. The last lines give the ratios of the throughputs measured in the same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "grammar/grammar.hpp"

namespace {

// A library-like text: header, imports, many parts, symbols, bundles and modules, with comments
// and blank lines, each declaration with its own names.
std::string make_source(std::size_t target) {
  // The header holds a library block and two uses; declarations are then added until the text
  // reaches `target`.
  std::string s =
      "// Generated benchmark library\n"
      "library {\n  name: \"bench\"\n  authors: [\"a\", \"b\"]\n  version: \"1.0.0\"\n}\n\n"
      "use std::passive::{Resistor, Capacitor}\nuse \"local/extra.vlib\"\n\n";
  // The loop stops once the size reaches `target`, so the text overshoots by at most one
  // iteration's block; n makes every declared name unique.
  for (std::size_t i = 0; s.size() < target; ++i) {
    const std::string n = std::to_string(i);
    s += "/// Operational amplifier number " + n + "\n";
    s += "part Opamp" + n + " {\n";
    s += "  pins {\n";
    s += "    inp: input @1 side: left\n";
    s += "    inn: input @2 side: left   // inverting\n";
    s += "    out: output @3 side: right\n";
    s += "    vcc: power @4 side: top\n";
    s += "    gnd: ground @5 side: bottom\n";
    s += "  }\n\n";
    s += "  params {\n";
    s += "    gain: Float = 2.5 * (1 + 0.1)\n";
    s += "    bandwidth: Hertz = 10MHz\n";
    s += "    r_load: Ohm = 4.7k\n";
    s += "  }\n";
    s += "  symbol: opamp(size: 2)\n";
    s += "  footprints {\n    default: \"SOIC-8\"\n    alternatives: [\"DIP-8\", \"TSSOP-8\"]\n  }\n";
    s += "  metadata {\n    manufacturer: \"Acme\"\n    tags: [\"analog\", \"amp\"]\n  }\n";
    s += "}\n\n";
    // Only iterations 0, 4, 8, … add a symbol and a bundle, so about a quarter of the blocks
    // contain them.
    if (i % 4 == 0) {
      s += "symbol Sym" + n + " {\n  pins {\n    a: (0, 10) direction: left pin_length: 2.5\n";
      s += "    b: (20, 10) direction: right\n  }\n  draw {\n";
      s += "    rect (0, 0) width 20 height 20 stroke_width 0.25\n";
      s += "    line (0, 10) -> (20, 10)\n    text \"U\" at (10, 10) size 2 anchor center\n";
      s += "  }\n}\n\n";
      s += "bundle Bus" + n + "(width: Integer = 8) {\n  signals {\n    clk: output\n    data: bidirectional\n";
      s += "  }\n  style {\n    color: #3366ff;\n    width: 0.5mm;\n  }\n}\n\n";
    }
    s += "// Module " + n + "\n";
    s += "module Amp" + n + " {\n";
    s += "  stereotype: circuit\n";
    s += "  ports {\n    vin: power in left.1\n    vout: power out right.1\n  }\n";
    s += "  instances {\n";
    // U1 refers to the part declared earlier in the same iteration, Opamp<n>.
    s += "    U1: Opamp" + n + "(gain: 2, r_load: 10k) place: (10, 20) rot: 90 lock: unlocked\n";
    s += "    R1: Resistor(resistance: 4.7k) place: U1.out(5, 0) mirror: horizontal\n";
    s += "    C1: Capacitor(capacitance: 100n) place: (30, -20) nc: [a, b]\n";
    s += "    gnd: net GND\n";
    s += "  }\n\n";
    s += "  connections {\n    vin -> U1.inp\n    U1.out -> R1.a -> vout via: (1, 2), (3, 4)\n";
    s += "    R1.b -> C1.a note: \"filter\"\n  }\n";
    s += "  nets {\n    VCC: power { symbol: vcc }\n    GND: ground\n  }\n";
    s += "  notes {\n    n1: note \"Gain stage " + n + "\" place: (0, 0) visible: true\n  }\n";
    s += "}\n\n";
  }
  return s;
}

// The JSON is serialised only after every 64th part (i % 64 == 63), so `text` stays empty until
// part 63 and ends at most 64 parts past `target`.
std::string make_json(std::size_t target) {
  nlohmann::json parts = nlohmann::json::array();
  std::string text;
  for (std::size_t i = 0; text.size() < target; ++i) {
    nlohmann::json part;
    part["name"] = "Opamp" + std::to_string(i);
    part["pins"] = {{{"name", "inp"}, {"type", "input"}, {"pad", 1}, {"side", "left"}},
                    {{"name", "inn"}, {"type", "input"}, {"pad", 2}, {"side", "left"}},
                    {{"name", "out"}, {"type", "output"}, {"pad", 3}, {"side", "right"}}};
    part["params"] = {{"gain", 2.5}, {"bandwidth", 1e7}, {"r_load", 4700}};
    part["footprints"] = {{"default", "SOIC-8"}, {"alternatives", {"DIP-8", "TSSOP-8"}}};
    parts.push_back(std::move(part));
    // dump(2) indents with two spaces, so the JSON has whitespace as the source text has blank
    // lines and indentation.
    if (i % 64 == 63) text = parts.dump(2);
  }
  return text;
}

const std::string& source() {
  // A function-local static is built once, on first use, and shared by every benchmark: 1 << 20 is
  // 1,048,576 bytes.
  static const std::string text = make_source(1 << 20);
  return text;
}

const std::string& json_text() {
  // The JSON's size target is the source's size, so the two throughputs compare texts of about the
  // same length.
  static const std::string text = make_json(source().size());
  return text;
}

void BM_ParseVornFile(benchmark::State& state) {
  const std::string& text = source();
  // One untimed parse checks the text; if it fails, the run is skipped, so no time is reported for
  // a parse that errors.
  if (!std::holds_alternative<vorn::ParseTree>(vorn::GrammarParser::parse(vorn::Rule::file, text))) {
    state.SkipWithError("benchmark text does not parse");
    return;
  }
  for (auto _ : state) {
    auto result = vorn::GrammarParser::parse(vorn::Rule::file, text);
    benchmark::DoNotOptimize(result);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.counters["text_bytes"] = static_cast<double>(text.size());
}

// Drops the items a parse hands over.
struct DroppedItems final : vorn::FileItemSink {
  void item(vorn::ParseNode) override {}
  void reset() override {}
};

// `text` parsed as the server parses it, handing the items over; `fails` says whether it must fail.
void parse_items(benchmark::State& state, const std::string& text, bool fails) {
  DroppedItems items;
  // parse_file returns an error exactly when the parse fails; comparing that with `fails` checks
  // the expected outcome once, before timing.
  if (vorn::GrammarParser::parse_file(text, 0, items).has_value() != fails) {
    state.SkipWithError(fails ? "the text parses" : "the text does not parse");
    return;
  }
  for (auto _ : state) {
    auto error = vorn::GrammarParser::parse_file(text, 0, items);
    benchmark::DoNotOptimize(error);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.counters["text_bytes"] = static_cast<double>(text.size());
}

void BM_ParseVornFileItems(benchmark::State& state) { parse_items(state, source(), false); }

void BM_ParseVornFileUnfinished(benchmark::State& state) {
  // The text is built once; the module left open at its end is what makes parse_items require a
  // failure.
  static const std::string text = source() + "module Unfinished {\n";
  parse_items(state, text, true);
}

void BM_ParseJsonYardstick(benchmark::State& state) {
  const std::string& text = json_text();
  for (auto _ : state) {
    auto doc = nlohmann::json::parse(text);
    benchmark::DoNotOptimize(doc);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.counters["text_bytes"] = static_cast<double>(text.size());
}

// Reports as usual and keeps each benchmark's throughput for the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // OO_None turns off colour and the other console output options.
  RatioReporter() : ConsoleReporter(OO_None) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      // The counter comes from SetBytesProcessed; a run skipped with an error returns before
      // setting it, so it gets no throughput entry and its ratio line is not printed.
      auto it = run.counters.find("bytes_per_second");
      if (it != run.counters.end()) throughput[run.benchmark_name()] = it->second;
    }
  }
  std::map<std::string, double> throughput;
};

}  // namespace

BENCHMARK(BM_ParseVornFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseVornFileItems)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseVornFileUnfinished)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseJsonYardstick)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  // These benchmarks take no arguments, so their names match the keys exactly; each ratio is
  // printed only when both of its runs reported and the divisor is positive.
  const auto vorn = reporter.throughput.find("BM_ParseVornFile");
  const auto json = reporter.throughput.find("BM_ParseJsonYardstick");
  const auto items = reporter.throughput.find("BM_ParseVornFileItems");
  const auto unfinished = reporter.throughput.find("BM_ParseVornFileUnfinished");
  if (vorn != reporter.throughput.end() && json != reporter.throughput.end() && json->second > 0)
    std::printf("vorn grammar / nlohmann::json throughput: %.2fx\n", vorn->second / json->second);
  if (items != reporter.throughput.end() && unfinished != reporter.throughput.end() &&
      unfinished->second > 0) {
    std::printf("items handed over, valid text / unfinished module throughput: %.2fx\n",
                items->second / unfinished->second);
  }
  // The exit code is 0 whether or not any ratio was printed.
  return 0;
}
