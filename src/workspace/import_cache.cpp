#include "workspace/import_cache.hpp"

#include <cstddef>
#include <list>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "workspace/imports.hpp"

namespace vorn {

namespace {

constexpr std::size_t max_files = 256;
constexpr std::size_t max_text_bytes = std::size_t{64} << 20;

class ImportCache {
 public:
  std::shared_ptr<const ParsedImport> find(const std::string& key, const std::string& text) {
    const std::lock_guard lock(mutex_);
    const auto entry = index_.find(key);
    if (entry == index_.end() || *entry->second->second->text != text) return nullptr;
    order_.splice(order_.begin(), order_, entry->second);
    return entry->second->second;
  }

  void remember(const std::string& key, std::shared_ptr<const ParsedImport> parsed) {
    const std::lock_guard lock(mutex_);
    const std::size_t size = parsed->text->size();
    if (size > max_text_bytes) return;
    if (const auto old = index_.find(key); old != index_.end()) drop(old->second);
    order_.emplace_front(key, std::move(parsed));
    index_.emplace(key, order_.begin());
    bytes_ += size;
    while (order_.size() > max_files || bytes_ > max_text_bytes) drop(std::prev(order_.end()));
  }

 private:
  using Entry = std::pair<std::string, std::shared_ptr<const ParsedImport>>;

  void drop(std::list<Entry>::iterator entry) {
    bytes_ -= entry->second->text->size();
    index_.erase(entry->first);
    order_.erase(entry);
  }

  std::mutex mutex_;
  std::list<Entry> order_;  // most recently used first
  std::unordered_map<std::string, std::list<Entry>::iterator> index_;
  std::size_t bytes_ = 0;
};

ImportCache& import_cache() {
  static ImportCache cache;
  return cache;
}

}  // namespace

std::shared_ptr<const ParsedImport> parse_imported_file(const std::filesystem::path& path,
                                                        std::string text) {
  const std::string& key = path.native();
  if (auto cached = import_cache().find(key, text)) return cached;
  auto built = std::make_shared<ParsedImport>();
  built->text = std::make_shared<const std::string>(std::move(text));
  built->parsed = parse_source(*built->text);
  built->ir = build_imported_ir(built->parsed.ast);
  built->symbols = check_custom_symbols(built->parsed.ast.symbols);
  import_cache().remember(key, built);
  return built;
}

}  // namespace vorn
