// The notes step of module lowering: block notes and the inline notes of instances, sharing one set
// of ids, then the inline notes of connection statements.
#pragma once

#include <string_view>
#include <vector>

#include "model/anchor_names.hpp"
#include "model/ir_note.hpp"
#include "syntax/ast.hpp"
#include "syntax/diagnostic.hpp"

namespace vorn {

// True when `text` holds no line feed; otherwise appends "E_NOTE_002" for note `id` at `span`.
bool check_inline_note(std::string_view id, std::string_view text, const Span& span,
                       std::vector<SourceDiagnostic>& diagnostics);

// The notes of `module` in order (block notes, instance notes, connection notes); the findings are
// appended to `diagnostics` as found. `anchors` are the names a placement may refer to.
std::vector<IrNote> lower_notes(const ModuleDef& module, const AnchorNames& anchors,
                                std::vector<SourceDiagnostic>& diagnostics);

// The first two kinds of `lower_notes`: block notes and instance notes.
std::vector<IrNote> lower_declared_notes(const ModuleDef& module, const AnchorNames& anchors,
                                         std::vector<SourceDiagnostic>& diagnostics);

// The last kind: the inline notes of connection statements, in statement order.
std::vector<IrNote> lower_connection_notes(const std::vector<Connection>& statements,
                                           std::vector<SourceDiagnostic>& diagnostics);

}  // namespace vorn
