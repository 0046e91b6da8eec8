// Imported files are read on every analysis, but parsing and lowering them again is wasted work
// while their bytes stay the same; this keeps the last results per file.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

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

// The parse, design model and symbol check of `text`, read from `path`: reused from an earlier
// call for the same path when the text is identical byte for byte, built (and remembered) otherwise.
// The number of files and the bytes remembered are bounded; the least recently used go first.
std::shared_ptr<const ParsedImport> parse_imported_file(const std::filesystem::path& path,
                                                        std::string text);

}  // namespace vorn
