// Helpers of the design-model tests: module texts parsed through the whole entry, spans found by
// text, and compact renderings of lowered records.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/net_node.hpp"
#include "syntax/ast.hpp"
#include "syntax/parse_source.hpp"
#include "syntax/span.hpp"

namespace vorn::test {

// The only module of `text`; fails the test on any syntax diagnostic.
inline ModuleDef module_of(std::string_view text) {
  ParseResult result = parse_source(text);
  EXPECT_TRUE(result.diagnostics.empty()) << text << "\n" << result.diagnostics[0].message;
  if (result.ast.modules.size() != 1) {
    ADD_FAILURE() << "expected one module in " << text;
    return {};
  }
  return std::move(result.ast.modules[0]);
}

// The span of the `occurrence`-th (0-based) occurrence of `needle` in `text`.
inline Span span_for(std::string_view text, std::string_view needle, int occurrence = 0) {
  std::size_t at = text.find(needle);
  while (occurrence-- > 0 && at != std::string_view::npos) at = text.find(needle, at + 1);
  EXPECT_NE(at, std::string_view::npos) << needle;
  return LineIndex::build(text).span_at(at, at + needle.size());
}

// "U1.A U2.A -> net:GND", or with "==" for an equality link.
inline std::string render(const IrConnection& connection) {
  std::string out;
  auto nodes = [&out](const std::vector<NetNode>& list) {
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

// "code|message|line:column" of each finding, with the severity and kind appended when they are
// not the design model's error of kind 0.
inline std::vector<std::string> render(const std::vector<SourceDiagnostic>& diagnostics) {
  std::vector<std::string> out;
  for (const SourceDiagnostic& d : diagnostics) {
    std::string line = d.code.value_or("-") + "|" + d.message + "|" + std::to_string(d.span.line) +
                       ":" + std::to_string(d.span.column);
    if (d.severity != 0 || d.kind != 0) {
      line += "|severity " + std::to_string(d.severity) + " kind " + std::to_string(d.kind);
    }
    out.push_back(std::move(line));
  }
  return out;
}

}  // namespace vorn::test
