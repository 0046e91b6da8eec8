// Import resolution as every keystroke runs it: the standard library's part libraries found,
// read, parsed, lowered, checked and indexed; a keystroke in a document that imports many
// library files (250 and 300, around the import cache's bound of files no document needs); and
// the custom symbol checks on a symbol with many pins.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "analysis/analysis.hpp"
#include "syntax/parse_source.hpp"
#include "text/uri.hpp"
#include "workspace/custom_symbols.hpp"
#include "workspace/imports.hpp"
#include "workspace/workspace.hpp"

namespace {

namespace fs = std::filesystem;

// Fifteen library names; each becomes one `use "<name>.vlib"` line, so the resolver gets one
// import per library file.
const char* const libraries[] = {"antenna",   "connector", "electromechanical", "ic",
                                 "measurement", "optical", "passive",           "power",
                                 "semiconductor", "signal", "simulation",       "sources",
                                 "switches",  "thermal",   "transducer"};

// The imports are made by parsing generated text, so each UseStmt has exactly the form the parser
// gives it.
std::vector<vorn::UseStmt> stdlib_uses() {
  std::string text;
  for (const char* name : libraries) text += std::string("use \"") + name + ".vlib\"\n";
  return vorn::parse_source(text).ast.uses;
}

// VORN_STDLIB_DIR must be defined by the build; the libraries are read from the "parts" folder
// below it.
const fs::path stdlib_parts = fs::path(VORN_STDLIB_DIR) / "parts";

void BM_ResolveStdlib(benchmark::State& state) {
  const auto uses = stdlib_uses();
  const vorn::DiskFileSystem disk;
  // The cache is created once, outside the timed loop, and handed to every iteration, so each
  // iteration after the first starts with whatever the earlier ones left in it.
  vorn::ImportCache cache;
  for (auto _ : state) {
    // The context follows the order analysis.cpp uses: the document directory and the standard
    // library directory are both the parts folder, there are no extra library directories, and
    // files are read through `disk`.
    auto result = vorn::resolve_imports(uses, {stdlib_parts, {}, stdlib_parts, {}, disk}, cache);
    benchmark::DoNotOptimize(result);
    // The counters are overwritten on every iteration, so the reported values are those of the
    // last resolution.
    state.counters["parts"] = static_cast<double>(result.parts.size());
    state.counters["findings"] = static_cast<double>(result.diagnostics.size());
    state.counters["definitions"] = static_cast<double>(result.index.definitions.size());
  }
}
BENCHMARK(BM_ResolveStdlib)->Unit(benchmark::kMillisecond);

// A library file of 16 parts.
std::string library_text(int file) {
  std::string text = "# vorn-version: 0.6.0\n";
  for (int k = 0; k < 16; ++k) {
    // Part names join the file number and the part number, e.g. file 3 defines P3_0 to P3_15, so
    // no name is defined in two files.
    text += "part P" + std::to_string(file) + "_" + std::to_string(k) +
            " {\n  params {\n    value: Ohm = 10k\n  }\n  pins {\n    a: passive @1\n"
            "    b: passive @2\n  }\n  symbol: resistor\n  footprints {\n    default: \"0603\"\n"
            "  }\n}\n";
  }
  return text;
}

// One analysis of a document that imports one part from each of N library files of its folder.
void BM_KeystrokeImporting(benchmark::State& state) {
  const int files = static_cast<int>(state.range(0));
  // The folder's name carries the argument, so the 250 and 300 runs never share files; it is
  // emptied first so that it holds exactly `files` libraries.
  const fs::path dir = fs::temp_directory_path() / ("vorn-bench-imports-" + std::to_string(files));
  fs::remove_all(dir);
  fs::create_directories(dir);
  // The project file sits in the document's folder and sets use_embedded_stdlib to false; analysis
  // hands that setting to the choice of the standard library directory.
  std::ofstream(dir / "p.vproj") << "project {\n  name: \"p\"\n  use_embedded_stdlib: false\n}\n";
  std::string text = "# vorn-version: 0.6.0\n";
  for (int i = 0; i < files; ++i) {
    std::ofstream(dir / ("lib" + std::to_string(i) + ".vlib")) << library_text(i);
    // Each use imports only P<i>_0 from lib<i>, so the document needs one part from each file even
    // though every file defines 16.
    text += "use lib" + std::to_string(i) + "::{P" + std::to_string(i) + "_0}\n";
  }
  text += "module Top {\n  instances {\n    r1: P0_0\n  }\n}\n";
  // Only a file URI gives analysis a place on disk and so imports; main.vorn itself is never
  // written, because its text is passed in directly.
  const std::string uri = *vorn::path_to_file_uri((dir / "main.vorn").string());
  // One workspace serves every analysis, so its import cache lasts from one keystroke to the next.
  const vorn::Workspace workspace(std::make_unique<vorn::DiskFileSystem>(), vorn::Environment(), {});
  // This untimed first analysis stands for opening the document; the timed loop measures only the
  // analyses that follow it.
  benchmark::DoNotOptimize(vorn::analyze(uri, std::string(text), workspace));  // the didOpen
  // The text is copied on each call because analyze takes an rvalue and moves it into its result.
  for (auto _ : state) benchmark::DoNotOptimize(vorn::analyze(uri, std::string(text), workspace));
  // This is the number of files the import cache holds after all runs, to set beside its bound at
  // 250 and 300 imported files.
  state.counters["cached_files"] = static_cast<double>(workspace.import_cache().size());
  fs::remove_all(dir);
}
BENCHMARK(BM_KeystrokeImporting)->Arg(250)->Arg(300)->Unit(benchmark::kMillisecond);

void BM_SymbolPins(benchmark::State& state) {
  // The symbol is named "S" and all its other members start empty.
  vorn::SymbolDef symbol{"S", {}, {}, {}, std::nullopt, {}};
  for (int i = 0; i < state.range(0); ++i) {
    // Each pin has its own name p0, p1, … and its own second number i, and every pin has direction
    // Left.
    symbol.pins.push_back({"p" + std::to_string(i), 0.0, static_cast<double>(i),
                           vorn::PinDirection::Left, std::nullopt, std::nullopt, {}});
  }
  // One drawn line from (0, 0) to (0, N) spans the whole column of pins.
  symbol.draw.push_back({vorn::DrawCommand::Line{{0, 0}, {0, static_cast<double>(state.range(0))}}});
  const std::vector<vorn::SymbolDef> symbols{symbol};
  for (auto _ : state) {
    auto result = vorn::check_custom_symbols(symbols);
    benchmark::DoNotOptimize(result);
  }
  // Together with Complexity(), this lets the library fit time against N over Range's default
  // steps: 1024, 8192 and 65536 pins.
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SymbolPins)->Range(1 << 10, 1 << 16)->Complexity()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
