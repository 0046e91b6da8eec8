// Import resolution as every keystroke runs it: the standard library's part libraries found,
// read, parsed, lowered, checked and indexed; and the custom symbol checks on a symbol with many pins.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "syntax/parse_source.hpp"
#include "workspace/custom_symbols.hpp"
#include "workspace/imports.hpp"

namespace {

namespace fs = std::filesystem;

const char* const libraries[] = {"antenna",   "connector", "electromechanical", "ic",
                                 "measurement", "optical", "passive",           "power",
                                 "semiconductor", "signal", "simulation",       "sources",
                                 "switches",  "thermal",   "transducer"};

std::vector<vorn::UseStmt> stdlib_uses() {
  std::string text;
  for (const char* name : libraries) text += std::string("use \"") + name + ".vlib\"\n";
  return vorn::parse_source(text).ast.uses;
}

const fs::path stdlib_parts = fs::path(VORN_STDLIB_DIR) / "parts";

void BM_ResolveStdlib(benchmark::State& state) {
  const auto uses = stdlib_uses();
  for (auto _ : state) {
    auto result = vorn::resolve_imports(uses, stdlib_parts, {}, stdlib_parts);
    benchmark::DoNotOptimize(result);
    state.counters["parts"] = static_cast<double>(result.parts.size());
    state.counters["findings"] = static_cast<double>(result.diagnostics.size());
    state.counters["definitions"] = static_cast<double>(result.index.definitions.size());
  }
}
BENCHMARK(BM_ResolveStdlib)->Unit(benchmark::kMillisecond);

void BM_SymbolPins(benchmark::State& state) {
  vorn::SymbolDef symbol{"S", {}, {}, {}, std::nullopt, {}};
  for (int i = 0; i < state.range(0); ++i) {
    symbol.pins.push_back({"p" + std::to_string(i), 0.0, static_cast<double>(i),
                           vorn::PinDirection::Left, std::nullopt, std::nullopt, {}});
  }
  symbol.draw.push_back({vorn::DrawCommand::Line{{0, 0}, {0, static_cast<double>(state.range(0))}}});
  const std::vector<vorn::SymbolDef> symbols{symbol};
  for (auto _ : state) {
    auto result = vorn::check_custom_symbols(symbols);
    benchmark::DoNotOptimize(result);
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SymbolPins)->Range(1 << 10, 1 << 16)->Complexity()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
