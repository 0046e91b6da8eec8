// The outline of a document: parts, then modules with their instances and nets.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "analysis/document_state.hpp"

namespace vorn {

// Numbered as the editor protocol numbers symbol kinds.
enum class SymbolKind : std::uint8_t { Module = 2, Field = 8, Variable = 13, Struct = 23 };

struct DocumentSymbol {
  std::string name;
  std::string detail;
  SymbolKind kind = SymbolKind::Struct;
  Span span;
  std::vector<DocumentSymbol> children;

  bool operator==(const DocumentSymbol&) const = default;
};

std::vector<DocumentSymbol> document_symbols(const DocumentState& state);

}  // namespace vorn
