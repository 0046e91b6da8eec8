// Module lowering of large modules: many instances under "// drc-ignore:" comments, many
// connection chains with bus ranges, nets, net taps and flow elements. Cost must stay linear in the
// number of elements, with the text read once for the comments.
#include <benchmark/benchmark.h>

#include <string>

#include "model/build_ir.hpp"
#include "syntax/parse_source.hpp"

namespace {

std::string large_module(int count) {
  std::string text = "module M {\n  instances {\n";
  for (int i = 0; i < count; ++i) {
    const std::string n = std::to_string(i);
    text += "    // drc-ignore: drc-e001, w005\n";
    text += "    U" + n + ": Chip(value: 10k, gain: 2.5) place: (" + n +
            ", 0) rot: 90 style { color: #ff0000; }\n";
    text += "    T" + n + ": net N" + n + "\n";
    text += "    F" + n + ": flow_node(shape: process)\n";
  }
  text += "  }\n  nets {\n";
  for (int i = 0; i < count; ++i) text += "    N" + std::to_string(i) + ": passive\n";
  text += "  }\n  connections {\n";
  for (int i = 0; i < count; ++i) {
    const std::string n = std::to_string(i);
    text += "    U" + n + ".D[0:7] -> U" + n + ".Q[7:0] -> [U" + n + ", U" + n + "].EN\n";
    text += "    N" + n + " -> U" + n + ".A\n";
  }
  text += "  }\n  flow {\n";
  for (int i = 0; i + 1 < count; ++i) {
    text += "    F" + std::to_string(i) + " -> {next} F" + std::to_string(i + 1) + "\n";
  }
  return text + "  }\n}\n";
}

void BM_LowerLargeModule(benchmark::State& state) {
  const std::string text = large_module(static_cast<int>(state.range(0)));
  const vorn::ParseResult parsed = vorn::parse_source(text);
  for (auto _ : state) {
    vorn::IrFile file = vorn::build_ir(parsed.ast, text);
    benchmark::DoNotOptimize(file);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.SetComplexityN(state.range(0));
}

}  // namespace

BENCHMARK(BM_LowerLargeModule)
    ->RangeMultiplier(10)
    ->Range(100, 10000)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
