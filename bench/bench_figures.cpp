// The figures step on a module whose patterns generate exactly the per-file cap of copies, and on
// one whose single pattern line asks for far more and is refused: both must stay well inside one
// keystroke's analysis.
#include <benchmark/benchmark.h>

#include <string>

#include "model/anchor_names.hpp"
#include "model/lower_figures.hpp"
#include "syntax/parse_source.hpp"

namespace {

vorn::ModuleDef module_of(const std::string& figures) {
  vorn::ParseResult parsed = vorn::parse_source("module M {\n  figures {\n" + figures + "  }\n}\n");
  return parsed.ast.modules.at(0);
}

void run(benchmark::State& state, const vorn::ModuleDef& module) {
  const vorn::AnchorNames anchors;
  for (auto _ : state) {
    std::vector<vorn::SourceDiagnostic> diagnostics;
    vorn::LoweringBudget budget;
    std::vector<vorn::IrFigure> figures = vorn::lower_figures(module, anchors, budget, diagnostics);
    benchmark::DoNotOptimize(figures.data());
    state.counters["figures"] = static_cast<double>(figures.size());
  }
}

void AtTheCap(benchmark::State& state) {
  run(state, module_of("    c: circle place: (0, 0) radius: 1\n"
                       "    g: pattern source: c axis_replicate: (count_x: 1000, count_y: 100, dx: 1, dy: 1)\n"
                       "    m: mirror source: c axis: x\n"));
}
BENCHMARK(AtTheCap)->Unit(benchmark::kMillisecond);

void FarPastTheCap(benchmark::State& state) {
  run(state, module_of("    c: circle place: (0, 0) radius: 1\n"
                       "    g: pattern source: c axis_replicate: (count_x: 100000, count_y: 100000, dx: 1, dy: 1)\n"));
}
BENCHMARK(FarPastTheCap)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
