// The build's grammar compiler: reads a grammar's rule lines, checks them by loading them on the
// engine, and writes the generated header and source (see codegen.hpp).
//   peg_gen GRAMMAR HEADER SOURCE NAME=VALUE...
// with the names of `GeneratedNames`: header, namespace, enum, type, count, names, lines, parser
// and attempts (optional, both or neither) and underscore (a comma-separated list of rule names whose enumerators take a
// trailing underscore).
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>

#include "peg/codegen.hpp"

namespace {

// Writes `content` unless the file already holds it, so an unchanged grammar recompiles nothing.
bool write_if_changed(const std::string& path, const std::string& content) {
  std::ifstream in(path, std::ios::binary);
  if (in) {
    const std::string old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (old == content) return true;
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: peg_gen GRAMMAR HEADER SOURCE NAME=VALUE...\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "peg_gen: cannot read %s\n", argv[1]);
    return 1;
  }
  const std::string lines((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::map<std::string, std::string> given;
  for (int i = 4; i < argc; ++i) {
    const std::string arg = argv[i];
    const std::size_t eq = arg.find('=');
    if (eq == std::string::npos) {
      std::fprintf(stderr, "peg_gen: expected NAME=VALUE, got %s\n", argv[i]);
      return 2;
    }
    given[arg.substr(0, eq)] = arg.substr(eq + 1);
  }
  vorn::peg::GeneratedNames names;
  const std::string path = argv[1];
  names.grammar_file = path.substr(path.find_last_of('/') + 1);
  names.header = given["header"];
  names.name_space = given["namespace"];
  names.enum_name = given["enum"];
  names.enum_type = given["type"];
  names.count = given["count"];
  names.names = given["names"];
  names.lines = given["lines"];
  names.parser = given["parser"];
  names.attempts = given["attempts"];
  if (names.parser.empty() != names.attempts.empty()) {
    std::fprintf(stderr, "peg_gen: parser=... and attempts=... go together\n");
    return 2;
  }
  std::stringstream underscored(given["underscore"]);
  for (std::string name; std::getline(underscored, name, ',');) names.underscored.push_back(name);

  std::string problem;
  auto grammar = vorn::peg::Grammar::load(lines, problem);
  if (!grammar) {
    std::fprintf(stderr, "%s: %s\n", argv[1], problem.c_str());
    return 1;
  }
  if (!write_if_changed(argv[2], vorn::peg::generate_header(*grammar, names)) ||
      !write_if_changed(argv[3], vorn::peg::generate_source(*grammar, lines, names))) {
    std::fprintf(stderr, "peg_gen: cannot write the output\n");
    return 1;
  }
  return 0;
}
