// Cost of the design model's entry on realistic and on adversarial input.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "model/build_ir.hpp"
#include "model/eval_typed_value.hpp"
#include "syntax/parse_source.hpp"

namespace {

// "1k + 1k + ..." with `terms` terms: a left-deep chain as deep as it is long.
vorn::Expr quantity_chain(int terms) {
  // Each step wraps the chain built so far as the left operand, so 3 terms give ((1k + 1k) + 1k),
  // nested terms − 1 levels deep.
  vorn::Expr chain = vorn::Expr::SiValue{1, "k", {}};
  for (int k = 1; k < terms; ++k) {
    chain = vorn::Expr::BinOp{vorn::BinOpKind::Add, std::move(chain),
                                 vorn::Expr(vorn::Expr::SiValue{1, "k", {}}), {}};
  }
  return chain;
}

void BM_EvalChain(benchmark::State& state) {
  const vorn::Expr chain = quantity_chain(static_cast<int>(state.range(0)));
  const vorn::ParamValues none;
  // Nothing else is measured: no parameter values are given, and at the largest argument the
  // expression nests a million levels deep.
  for (auto _ : state) benchmark::DoNotOptimize(vorn::eval_typed_value(chain, none));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_EvalChain)->Arg(100)->Arg(10000)->Arg(100000)->Arg(1000000);

void BM_BuildIrStdlib(benchmark::State& state) {
  std::vector<vorn::AstFile> files;
  // Each file in the folder is read and parsed once before timing, so the loop measures build_ir
  // alone.
  const auto dir = std::filesystem::path(VORN_SOURCE_DIR) / "stdlib" / "parts";
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    files.push_back(vorn::parse_source(text.str()).ast);
  }
  std::size_t parts = 0;
  for (auto _ : state) {
    for (const vorn::AstFile& file : files) {
      vorn::IrFile ir = vorn::build_ir(file, "");
      // `parts` grows over all iterations, so the items processed are the total number of parts
      // lowered, not the number per pass.
      parts += ir.parts.size();
      benchmark::DoNotOptimize(ir);
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(parts));
}
BENCHMARK(BM_BuildIrStdlib);

}  // namespace

BENCHMARK_MAIN();
