// Compact renderings of findings for the analysis tests.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "syntax/diagnostic.hpp"

namespace vorn::test {

// "code|message|line:column", with "|severity S kind K" appended unless it is an error of kind 0.
inline std::string render(const SourceDiagnostic& d) {
  std::string line = d.code.value_or("-") + "|" + d.message + "|" + std::to_string(d.span.line) + ":" +
                     std::to_string(d.span.column);
  if (d.severity != 0 || d.kind != 0) {
    line += "|severity " + std::to_string(d.severity) + " kind " + std::to_string(d.kind);
  }
  return line;
}

inline std::vector<std::string> render(const std::vector<SourceDiagnostic>& diagnostics) {
  std::vector<std::string> out;
  for (const SourceDiagnostic& d : diagnostics) out.push_back(render(d));
  return out;
}

}  // namespace vorn::test
