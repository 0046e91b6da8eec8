// Compact renderings of findings and connections, so that tests compare whole lists at once.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "model/net_node.hpp"
#include "syntax/diagnostic.hpp"

namespace vorn::test {

// "code|message|line:column", with "|severity S kind K" appended unless it is an error of kind 0.
inline std::string render(const SourceDiagnostic& d) {
  std::string line = d.code.value_or("-") + "|" + d.message + "|" + std::to_string(d.span.line) + ":" +
                     std::to_string(d.span.column);
  if (d.severity != 0 || d.kind != FindingKind::Other) {
    line += "|severity " + std::to_string(d.severity) + " kind " + std::to_string(static_cast<int>(d.kind));
  }
  return line;
}

inline std::vector<std::string> render(const std::vector<SourceDiagnostic>& diagnostics) {
  std::vector<std::string> out;
  for (const SourceDiagnostic& d : diagnostics) out.push_back(render(d));
  return out;
}

// "U1.A U2.A -> net:GND", or with "==" for an equality link.
inline std::string render(const IrConnection& connection) {
  std::string out;
  auto nodes = [&out](const NodeList& list) {
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (i > 0) out += ' ';
      out += node_display(list[i]);
    }
  };
  nodes(connection.from);
  out += connection.is_equality ? " == " : " -> ";
  nodes(connection.to);
  return out;
}

inline std::vector<std::string> render(const std::vector<IrConnection>& connections) {
  std::vector<std::string> out;
  for (const IrConnection& connection : connections) out.push_back(render(connection));
  return out;
}

}  // namespace vorn::test
