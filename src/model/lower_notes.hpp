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

// The block notes and then the instance notes of `module`; the findings are appended to
// `diagnostics` as found. `anchors` are the names a placement may refer to.
std::vector<IrNote> lower_declared_notes(const ModuleDef& module, const AnchorNames& anchors,
                                         std::vector<SourceDiagnostic>& diagnostics);

// The notes that follow them: the inline notes of connection statements, in statement order.
std::vector<IrNote> lower_connection_notes(const std::vector<Connection>& statements,
                                           std::vector<SourceDiagnostic>& diagnostics);

}  // namespace vorn
