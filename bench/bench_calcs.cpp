// Calc formulas that use one another in long chains and formulas that are long operator chains:
// the cycle check and the name walk must stay linear in the number of formulas and references.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "model/lower_calcs.hpp"

namespace {

// f0 uses f1, f1 uses f2, ...; the last uses f0 when `closed`, closing one long cycle.
std::vector<vorn::CalcFormulaDef> chain(std::size_t count, bool closed) {
  std::vector<vorn::CalcFormulaDef> formulas(count);
  for (std::size_t i = 0; i < count; ++i) {
    formulas[i].id = "f" + std::to_string(i);
    const bool last = i + 1 == count;
    formulas[i].formula = last && !closed ? "1" : "f" + std::to_string((i + 1) % count) + " * 2 + 1";
  }
  return formulas;
}

// One formula of `terms` references to `names` distinct formulas, which are constants.
std::vector<vorn::CalcFormulaDef> wide(std::size_t terms, std::size_t names) {
  std::vector<vorn::CalcFormulaDef> formulas(names + 1);
  formulas[0].id = "w";
  for (std::size_t i = 0; i < terms; ++i) formulas[0].formula += "c" + std::to_string(i % names) + " + ";
  formulas[0].formula += "1";
  for (std::size_t i = 0; i < names; ++i) {
    formulas[i + 1].id = "c" + std::to_string(i);
    formulas[i + 1].formula = "1";
  }
  return formulas;
}

void run(benchmark::State& state, const std::vector<vorn::CalcFormulaDef>& formulas) {
  for (auto _ : state) {
    std::vector<vorn::SourceDiagnostic> diagnostics;
    auto lowered = vorn::lower_calcs({}, formulas, {}, {}, diagnostics);
    benchmark::DoNotOptimize(lowered);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * formulas.size()));
}

void BM_OpenChain(benchmark::State& state) {
  run(state, chain(static_cast<std::size_t>(state.range(0)), false));
}
void BM_ClosedChain(benchmark::State& state) {
  run(state, chain(static_cast<std::size_t>(state.range(0)), true));
}
void BM_WideFormula(benchmark::State& state) {
  run(state, wide(static_cast<std::size_t>(state.range(0)), 1000));
}

BENCHMARK(BM_OpenChain)->RangeMultiplier(4)->Range(1 << 10, 1 << 16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClosedChain)->RangeMultiplier(4)->Range(1 << 10, 1 << 16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WideFormula)->RangeMultiplier(4)->Range(1 << 12, 1 << 18)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
