// Writes C++ from a loaded grammar at build time: the rule enumeration with the rule names, the
// rule lines themselves as data, and optionally a parser with one function per rule (see
// `CompiledParser`), so a grammar's rules are written once, in its rule lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "peg/peg.hpp"

namespace vorn::peg {

// The C++ names of what is generated for one grammar.
struct GeneratedNames {
  std::string grammar_file;  // named in the "generated from" comment
  std::string header;        // include path of the generated header
  std::string name_space;    // e.g. "vorn"
  std::string enum_name;     // the rule enumeration, e.g. "Rule"
  std::string enum_type;     // its underlying type, e.g. "std::uint16_t"
  std::string count;         // the number of rules, e.g. "rule_count"
  std::string names;         // the array of rule names, e.g. "rule_names"
  std::string lines;         // the rule lines as a string_view, e.g. "vorn_rule_lines"
  std::string parser;        // the parsing form of the generated `CompiledParser`; empty for none
  std::string attempts;      // its recording form; given together with `parser`
  // Rule names whose enumerator takes a trailing underscore, because a system header defines
  // the name as a macro (`si_value` in <signal.h>).
  std::vector<std::string> underscored;
};

// The header: the enumeration, the rule count, the names, and declarations of the rest.
std::string generate_header(const Grammar& grammar, const GeneratedNames& names);

// The source: the rule lines and, when `names.parser` is set, the parser.
std::string generate_source(const Grammar& grammar, std::string_view rule_lines,
                            const GeneratedNames& names);

}  // namespace vorn::peg
