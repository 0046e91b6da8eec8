/*
 * make finds a long text by content; same finds it by block address in met_, and by content in
 * texts_ only the first time.
 */
#include "text/shared_text_pool.hpp"

namespace vorn {

SharedText SharedTextPool::make(std::string_view text) {
  if (text.size() <= SharedText::kInlineCapacity) return SharedText(text);
  auto found = texts_.find(text);
  if (found == texts_.end()) found = texts_.emplace(text).first;
  return *found;
}

SharedText SharedTextPool::same(const SharedText& text) {
  if (text.size() <= SharedText::kInlineCapacity) return text;
  auto met = met_.find(text);
  if (met == met_.end()) {
    auto found = texts_.find(text);
    if (found == texts_.end()) found = texts_.insert(text).first;
    // Keeping the incoming text as key keeps its block alive, so its address is not reused by
    // another block.
    met = met_.emplace(text, *found).first;
  }
  return met->second;
}

}  // namespace vorn
