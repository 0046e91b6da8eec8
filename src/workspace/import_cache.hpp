// Imported files are read on every analysis, but parsing and lowering them again is wasted work
// while their bytes stay the same; this keeps the last results per file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/ir_file.hpp"
#include "syntax/parse_source.hpp"
#include "workspace/custom_symbols.hpp"

namespace vorn {

// Everything derived from one imported file's text. Immutable once built, so one entry may be
// handed to several analyses at once.
struct ParsedImport {
  std::shared_ptr<const std::string> text;
  ParseResult parsed;  // of *text
  IrFile ir;           // build_imported_ir(parsed.ast)
  CustomSymbolCheck symbols;
};

// The parses of imported files, least recently used first out. Whatever the last analysis of an
// open document took stays, however many files and however much memory that is, so a document
// never parses its unchanged imports again; of the files no open document needs, the cache keeps
// at most `max_files` and `max_bytes` bytes of memory (what the parses hold, not their texts).
class ImportCache {
 public:
  struct Bounds {
    std::size_t max_files = 256;
    std::size_t max_bytes = std::size_t{256} << 20;
  };

  ImportCache() = default;
  explicit ImportCache(Bounds bounds) : bounds_(bounds) {}
  ImportCache(const ImportCache&) = delete;
  ImportCache& operator=(const ImportCache&) = delete;

 private:
  struct Entry {
    std::string key;
    std::shared_ptr<const ParsedImport> parsed;
    std::size_t bytes = 0;         // the memory the parse holds
    std::uint64_t generation = 0;  // of the last use that took it
    std::size_t needed_by = 0;     // documents whose last analysis took it
  };
  using Entries = std::list<Entry>;

 public:
  // One analysis's use of the cache. Nothing is dropped from the cache while a use is under way;
  // when it ends, what it took becomes what `document` needs (unless `document` is empty), in
  // place of what its previous analysis took, and the cache is trimmed to its bounds.
  class Use {
   public:
    Use(ImportCache& cache, std::string document);
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;
    ~Use();

    // The parse, design model and symbol check of `text`, read from `path`: reused when the cache
    // holds the same path with the same bytes, built (and remembered) otherwise.
    std::shared_ptr<const ParsedImport> parse(const std::filesystem::path& path, std::string text);

   private:
    void take(Entries::iterator entry);

    ImportCache& cache_;
    std::string document_;
    std::uint64_t generation_;
    std::vector<Entries::iterator> taken_;
  };

  // The document was closed: what its last analysis took is needed no longer.
  void forget_document(std::string_view document);

  std::size_t size() const;

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };

  void need(Entries::iterator entry);
  void release(Entries::iterator entry);
  void trim();

  Bounds bounds_;
  mutable std::mutex mutex_;
  Entries order_;  // most recently used first
  std::unordered_map<std::string_view, Entries::iterator> index_;  // keys live in order_
  std::unordered_map<std::string, std::vector<Entries::iterator>, Hash, std::equal_to<>> needs_;
  std::size_t spare_files_ = 0;  // entries no document needs, and their memory
  std::size_t spare_bytes_ = 0;
  std::uint64_t generation_ = 0;
  std::size_t active_uses_ = 0;
};

}  // namespace vorn
