// The protocol records this server reads and produces, their JSON form, and the conversions
// between protocol positions and the offsets and spans of a text. The only place that knows how
// the protocol counts lines and characters.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "analysis/completion.hpp"
#include "analysis/definition.hpp"
#include "analysis/symbols.hpp"
#include "analysis/word_at_cursor.hpp"
#include "syntax/diagnostic.hpp"
#include "syntax/span.hpp"

namespace vorn {

// Parameters are read with `from_json`: a missing member or a wrong type throws, which the
// framework answers with "Invalid params" (or drops the notification). Only the members the
// handlers use are read; everything else is ignored.

// 0-based line and character; characters are Unicode scalar values. Read only from JSON unsigned
// integers up to 4294967295: a cast would read 4294967301 as 5 and -1 as 4294967295.
struct Position {
  std::uint32_t line = 0;
  std::uint32_t character = 0;

  bool operator==(const Position&) const = default;
};

struct Range {
  Position start;
  Position end;

  bool operator==(const Range&) const = default;
};

struct Location {
  std::string uri;
  Range range;
};

struct TextDocumentIdentifier {
  std::string uri;
};

// The parameters of "textDocument/didSave", "textDocument/didClose" and
// "textDocument/documentSymbol".
struct TextDocumentParams {
  TextDocumentIdentifier text_document;
};

// The parameters of hover, completion, definition and references.
struct TextDocumentPositionParams {
  TextDocumentIdentifier text_document;
  Position position;
};

struct TextDocumentItem {
  std::string uri;
  std::string text;
};

struct DidOpenTextDocumentParams {
  TextDocumentItem text_document;
};

// Full synchronisation: only the first change is read, and its text is the whole document.
struct DidChangeTextDocumentParams {
  TextDocumentIdentifier text_document;
  std::optional<std::string> text;  // none when `contentChanges` is empty
};

struct FileEvent {
  std::string uri;
};

struct DidChangeWatchedFilesParams {
  std::vector<FileEvent> changes;
};

struct Hover {
  std::string markdown;
};

// A document symbol with its range; `selectionRange` is always the same range.
struct LspDocumentSymbol {
  std::string name;
  std::string detail;
  SymbolKind kind = SymbolKind::Struct;
  Range range;
  std::vector<LspDocumentSymbol> children;
};

enum class DiagnosticSeverity : std::uint8_t { Error = 1, Warning = 2, Information = 3, Hint = 4 };

// A protocol diagnostic with exactly the members this server fills.
struct LspDiagnostic {
  Range range;
  DiagnosticSeverity severity = DiagnosticSeverity::Error;
  std::optional<std::string> code;
  std::string source;
  std::string message;

  bool operator==(const LspDiagnostic&) const = default;
};

// The parameters of the "vorn/drillDownStatus" notification, which tells the editor why a name
// has no definition to open.
struct DrillDownStatusParams {
  std::string uri;
  Range range;
  DrillDownLevel level = DrillDownLevel::Info;
  std::string message;
};

void from_json(const nlohmann::json& in, Position& out);
void from_json(const nlohmann::json& in, TextDocumentIdentifier& out);
void from_json(const nlohmann::json& in, TextDocumentParams& out);
void from_json(const nlohmann::json& in, TextDocumentPositionParams& out);
// The document texts are moved out of `in`, not copied.
void from_json(nlohmann::json&& in, DidOpenTextDocumentParams& out);
void from_json(nlohmann::json&& in, DidChangeTextDocumentParams& out);
void from_json(const nlohmann::json& in, FileEvent& out);
// Whether `in` reads as a DidChangeTextDocumentParams of `uri` that carries a text; the text is
// not copied.
bool changes_text_of(const nlohmann::json& in, std::string_view uri);
void from_json(const nlohmann::json& in, DidChangeWatchedFilesParams& out);

// Positions and ranges write their members in the order line, character and start, end where
// the members keep their order (the drill-down status).
template <typename Json>
void to_json(Json& out, const Position& position) {
  out = Json{{"line", position.line}, {"character", position.character}};
}
template <typename Json>
void to_json(Json& out, const Range& range) {
  out = Json{{"start", range.start}, {"end", range.end}};
}
void to_json(nlohmann::json& out, const Location& location);
void to_json(nlohmann::json& out, const CompletionItem& item);
void to_json(nlohmann::json& out, const Hover& hover);
void to_json(nlohmann::json& out, const LspDocumentSymbol& symbol);
void to_json(nlohmann::json& out, const LspDiagnostic& diagnostic);

// The same JSON text as the `to_json` forms above, written without a tree.
void write_json(std::string& out, const Range& range);
void write_json(std::string& out, const LspDiagnostic& diagnostic);
void write_json(std::string& out, const LspDocumentSymbol& symbol);
void write_json(std::string& out, const std::vector<LspDocumentSymbol>& symbols);

// The "textDocument/publishDiagnostics" notification of `findings` of `text` as JSON text, the
// same as the message built from `to_lsp_diagnostic` of each finding.
std::string publish_diagnostics_message(std::string_view uri,
                                        const std::vector<SourceDiagnostic>& findings,
                                        std::string_view text);

// The whole notification message; its parameters keep the order uri, range, level, message.
nlohmann::ordered_json drill_down_status_notification(const DrillDownStatusParams& params);

// The cursor at a protocol position of the text `lines` indexes: a character past the end of its
// line stands at that line's end ("\n" or the text's end), a line past the last at the text's end.
Cursor position_to_cursor(const LineIndex& lines, Position position);

// The start comes from the span's line and column; only the width comes from its offsets, counted
// in characters and kept on the start line. Never fails, whatever text the span belongs to.
Range span_to_range(const Span& span, std::string_view text);

LspDiagnostic to_lsp_diagnostic(const SourceDiagnostic& finding, std::string_view text);

}  // namespace vorn
