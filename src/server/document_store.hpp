// The per-document analysis results, keyed by the document URI exactly as the editor sent it.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "syntax/ast.hpp"

namespace vorn {

// What the server keeps of the last analysis of one source or library document; replaced whole
// by the next analysis.
struct DocumentState {
  std::string text;
  AstFile ast;
};

// Owned and used by the one thread that runs the handlers, so it needs no locks. Two URIs are the
// same document only when their texts are equal byte for byte.
class DocumentStore {
 public:
  // Look up and read; nullptr when the document is not stored. The pointer is valid until the
  // store is next changed.
  const DocumentState* find(std::string_view uri) const {
    const auto entry = documents_.find(uri);
    return entry == documents_.end() ? nullptr : &entry->second;
  }

  void insert_or_replace(std::string uri, DocumentState state) {
    documents_.insert_or_assign(std::move(uri), std::move(state));
  }

  // Nothing to remove is fine.
  void remove(std::string_view uri) {
    const auto entry = documents_.find(uri);
    if (entry != documents_.end()) documents_.erase(entry);
  }

  // Visits every entry in unspecified order; `visit` must not change the store.
  template <typename Visit>
  void for_each(Visit&& visit) const {
    for (const auto& [uri, state] : documents_) visit(uri, state);
  }

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };
  std::unordered_map<std::string, DocumentState, Hash, std::equal_to<>> documents_;
};

}  // namespace vorn
