// Parses one source file from rule `file` a given number of times, for counting the grammar's
// instructions per byte under valgrind (see bench/parse_instructions.py): the difference between
// two counts cancels start-up, reading and the version-header blanking. With "handed", each parse
// hands the file's items over as the server's parse does (to a sink that drops them).
//   parse_file FILE COUNT [handed]
// Exits with 0 when every parse succeeded, 3 when every parse failed, 1 otherwise.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <variant>

#include "grammar/grammar.hpp"
#include "syntax/parse_source.hpp"

namespace {

struct DroppedItems final : vorn::FileItemSink {
  void item(vorn::ParseNode) override {}
  void reset() override {}
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && !(argc == 4 && std::strcmp(argv[3], "handed") == 0)) {
    std::fprintf(stderr, "usage: parse_file FILE COUNT [handed]\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string text = vorn::blank_version_headers(raw).value_or(raw);
  const int count = std::atoi(argv[2]);
  const bool handed = argc == 4;
  DroppedItems items;
  int failed = 0;
  for (int i = 0; i < count; ++i) {
    if (handed) {
      failed += vorn::GrammarParser::parse_file(text, 0, items).has_value();
    } else {
      auto result = vorn::GrammarParser::parse(vorn::Rule::file, text);
      failed += std::holds_alternative<vorn::SyntaxError>(result);
    }
  }
  std::printf("%zu bytes, %d parses, %d failed\n", text.size(), count, failed);
  return failed == 0 ? 0 : failed == count ? 3 : 1;
}
