// The last analysis of each open source or library document, keyed by the document URI exactly
// as the editor sent it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "analysis/document_state.hpp"

namespace vorn {

// Owned and used by the one thread that runs the handlers, so it needs no locks. Two URIs are the
// same document only when their texts are equal byte for byte.
class DocumentStore {
 public:
  using Snapshot = std::shared_ptr<const DocumentState>;

  // The stored snapshot; null when the document is not stored. A snapshot stays valid for as long
  // as it is held, whatever later happens to the store.
  Snapshot find(std::string_view uri) const {
    const auto entry = documents_.find(uri);
    return entry == documents_.end() ? nullptr : entry->second;
  }

  // Each returns the snapshot it took out of the store (null when there was none), so the caller
  // decides when a large one is freed.
  Snapshot insert_or_replace(std::string uri, Snapshot state) {
    const auto entry = documents_.try_emplace(std::move(uri)).first;
    std::swap(entry->second, state);
    return state;
  }

  // Nothing to remove is fine.
  Snapshot remove(std::string_view uri) {
    const auto entry = documents_.find(uri);
    if (entry == documents_.end()) return nullptr;
    Snapshot removed = std::move(entry->second);
    documents_.erase(entry);
    return removed;
  }

  // Visits every entry in unspecified order; `visit` must not change the store.
  template <typename Visit>
  void for_each(Visit&& visit) const {
    for (const auto& [uri, state] : documents_) visit(uri, *state);
  }

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };
  std::unordered_map<std::string, Snapshot, Hash, std::equal_to<>> documents_;
};

}  // namespace vorn
