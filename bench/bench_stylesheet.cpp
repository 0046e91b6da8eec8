// Stylesheets whose strings open block comments that are never closed: every opener searches for
// "*/", which must not make the parse quadratic in the text.
#include <benchmark/benchmark.h>

#include <string>

#include "workspace/stylesheet.hpp"

namespace {

// One rule whose string holds 128 KiB of "/* ".
std::string one_long_string() {
  std::string text = "wire { label: \"";
  for (int i = 0; i < 128 * 1024 / 3; ++i) text += "/* ";
  return text + "\"; }\n";
}

// 10,000 small rules with one "/*" string each, as `@import "icons/*";` would hold one.
std::string many_small_rules() {
  std::string text;
  for (int i = 0; i < 10000; ++i) text += "#R" + std::to_string(i) + " { label: \"a /* b\"; }\n";
  return text;
}

void run(benchmark::State& state, const std::string& text) {
  for (auto _ : state) {
    auto parsed = vorn::parse_stylesheet(text);
    benchmark::DoNotOptimize(parsed);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_LongStringOfOpeners(benchmark::State& state) {
  run(state, one_long_string());
}
void BM_ManyRulesWithAnOpener(benchmark::State& state) {
  run(state, many_small_rules());
}

BENCHMARK(BM_LongStringOfOpeners)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ManyRulesWithAnOpener)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
