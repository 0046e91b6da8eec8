#include "workspace/import_cache.hpp"

#include <malloc.h>

#include <utility>

#include "workspace/imports.hpp"

namespace vorn {

namespace {

// The bytes the allocator has handed out and not yet taken back, over the whole process. The
// difference across a build is the memory the built parse keeps (other threads allocating at the
// same time blur it a little). Allocators that do not tell give nothing.
std::size_t heap_in_use() {
#if defined(__GLIBC__)
  const struct mallinfo2 info = ::mallinfo2();
  return info.uordblks + info.hblkhd;
#else
  return 0;
#endif
}

std::shared_ptr<const ParsedImport> build(std::string text, std::size_t& bytes) {
  const std::size_t before = heap_in_use();
  auto built = std::make_shared<ParsedImport>();
  built->text = std::make_shared<const std::string>(std::move(text));
  built->parsed = parse_source(*built->text);
  built->ir = build_imported_ir(built->parsed.ast);
  built->symbols = check_custom_symbols(built->parsed.ast.symbols);
  const std::size_t after = heap_in_use();
  bytes = (after > before ? after - before : 0) + built->text->size();
  return built;
}

}  // namespace

ImportCache::Use::Use(ImportCache& cache, std::string document)
    : cache_(cache), document_(std::move(document)) {
  const std::lock_guard lock(cache_.mutex_);
  generation_ = ++cache_.generation_;
  ++cache_.active_uses_;
}

ImportCache::Use::~Use() {
  const std::lock_guard lock(cache_.mutex_);
  if (!document_.empty()) {
    // The new needs first, so that an entry both analyses took is never spare in between.
    for (const Entries::iterator entry : taken_) cache_.need(entry);
    auto [needs, added] = cache_.needs_.try_emplace(document_);
    if (!added) {
      for (const Entries::iterator entry : needs->second) cache_.release(entry);
    }
    needs->second = std::move(taken_);
  }
  if (--cache_.active_uses_ == 0) cache_.trim();
}

void ImportCache::Use::take(Entries::iterator entry) {
  cache_.order_.splice(cache_.order_.begin(), cache_.order_, entry);
  if (entry->generation == generation_) return;
  entry->generation = generation_;
  taken_.push_back(entry);
}

std::shared_ptr<const ParsedImport> ImportCache::Use::parse(const std::filesystem::path& path,
                                                            std::string text) {
  const std::string& key = path.native();
  {
    const std::lock_guard lock(cache_.mutex_);
    const auto found = cache_.index_.find(key);
    if (found != cache_.index_.end() && *found->second->parsed->text == text) {
      take(found->second);
      return found->second->parsed;
    }
  }
  // Built without the lock: a parse may take long, and the result depends on nothing shared.
  std::size_t bytes = 0;
  std::shared_ptr<const ParsedImport> built = build(std::move(text), bytes);
  const std::lock_guard lock(cache_.mutex_);
  Entries::iterator entry;
  if (const auto found = cache_.index_.find(key); found != cache_.index_.end()) {
    // Replaced in place: documents that needed the old bytes keep the entry as theirs.
    entry = found->second;
    if (entry->needed_by == 0) cache_.spare_bytes_ = cache_.spare_bytes_ - entry->bytes + bytes;
  } else {
    cache_.order_.push_front(Entry{key, nullptr, 0, 0, 0});
    entry = cache_.order_.begin();
    cache_.index_.emplace(entry->key, entry);
    ++cache_.spare_files_;
    cache_.spare_bytes_ += bytes;
  }
  entry->parsed = built;
  entry->bytes = bytes;
  take(entry);
  return built;
}

void ImportCache::forget_document(std::string_view document) {
  const std::lock_guard lock(mutex_);
  const auto found = needs_.find(document);
  if (found == needs_.end()) return;
  for (const Entries::iterator entry : found->second) release(entry);
  needs_.erase(found);
  if (active_uses_ == 0) trim();
}

std::size_t ImportCache::size() const {
  const std::lock_guard lock(mutex_);
  return order_.size();
}

void ImportCache::need(Entries::iterator entry) {
  if (entry->needed_by++ > 0) return;
  --spare_files_;
  spare_bytes_ -= entry->bytes;
}

void ImportCache::release(Entries::iterator entry) {
  if (--entry->needed_by > 0) return;
  ++spare_files_;
  spare_bytes_ += entry->bytes;
}

void ImportCache::trim() {
  auto entry = order_.end();
  while ((spare_files_ > bounds_.max_files || spare_bytes_ > bounds_.max_bytes) &&
         entry != order_.begin()) {
    --entry;
    if (entry->needed_by > 0) continue;
    --spare_files_;
    spare_bytes_ -= entry->bytes;
    index_.erase(entry->key);
    entry = order_.erase(entry);
  }
}

}  // namespace vorn
