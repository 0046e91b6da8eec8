// Parses one source file from rule `file` a given number of times, for counting the grammar's
// instructions per byte under valgrind (see bench/parse_instructions.py): the difference between
// two counts cancels start-up, reading and the version-header blanking.
//   parse_file FILE COUNT
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <variant>

#include "grammar/grammar.hpp"
#include "syntax/parse_source.hpp"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: parse_file FILE COUNT\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string text = vorn::blank_version_headers(raw).value_or(raw);
  const int count = std::atoi(argv[2]);
  int failed = 0;
  for (int i = 0; i < count; ++i) {
    auto result = vorn::GrammarParser::parse(vorn::Rule::file, text);
    failed += std::holds_alternative<vorn::SyntaxError>(result);
  }
  std::printf("%zu bytes, %d parses, %d failed\n", text.size(), count, failed);
  return failed == 0 ? 0 : 1;
}
