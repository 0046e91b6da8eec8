/*
 * Lowers a module's notes from three sources: entries of the notes block, an instance's inline
 * note, and a connection statement's note. Block notes and inline notes share one id set, so an
 * inline note whose id ("<instance>__inline") equals a block note's id is reported as a duplicate;
 * connection notes get index-based ids and no duplicate check. Inline and connection notes must be
 * single-line, which check_inline_note enforces.
 */
#include "model/lower_notes.hpp"

#include <string>
#include <unordered_set>
#include <utility>

#include "model/inline_style.hpp"
#include "model/placement.hpp"
#include "syntax/span.hpp"
#include "text/quote.hpp"

namespace vorn {
namespace {

// No declarations gives nullopt, while declarations with only unknown names give an empty
// NoteStyle; a later declaration of the same name overwrites an earlier one.
std::optional<NoteStyle> lower_note_style(const std::vector<InlineStyleDecl>& decls) {
  if (decls.empty()) return std::nullopt;
  NoteStyle style;
  for (const InlineStyleDecl& decl : decls) {
    const std::string_view name = decl.name;
    if (name == "font_size") {
      // font_size is set only when the length reads, so an unreadable value leaves an earlier one
      // in place.
      if (std::optional<double> size = read_style_length(decl.value)) style.font_size = size;
      continue;
    }
    // Names not in this table are ignored; a matched value is stored with its quotes stripped.
    std::optional<std::string>* field = name == "fill"          ? &style.fill
                                        : name == "stroke"      ? &style.stroke
                                        : name == "font_weight" ? &style.font_weight
                                        : name == "font_style"  ? &style.font_style
                                        : name == "background"  ? &style.background
                                        : name == "text_align"  ? &style.text_align
                                                                : nullptr;
    if (field != nullptr) *field = std::string(strip_quotes(decl.value));
  }
  return style;
}

// The instance a placement refers to; none for an absolute one.
std::optional<std::string_view> placement_instance(const Placement& placement) {
  // Pin and Instance targets both name an instance; every other target counts as absolute and is
  // never checked against the anchors.
  if (const auto* pin = std::get_if<PlaceTarget::Pin>(&placement.target.value)) return pin->instance;
  if (const auto* instance = std::get_if<PlaceTarget::Instance>(&placement.target.value)) return instance->instance;
  return std::nullopt;
}

}  // namespace

bool check_inline_note(std::string_view id, std::string_view text, const Span& span,
                       std::vector<SourceDiagnostic>& diagnostics) {
  // Only a newline rejects the text; an empty text passes.
  if (text.find('\n') == std::string_view::npos) return true;
  diagnostics.push_back(diagnostic_error_owned(
      "inline note on `" + std::string(id) +
          "` must be single-line; use a block-form `notes { <id>: note [\"line1\", \"line2\"] }` list for "
          "multi-line bodies",
      span, "E_NOTE_002"));
  return false;
}

std::vector<IrNote> lower_declared_notes(const ModuleDef& module, const AnchorNames& anchors,
                                         std::vector<SourceDiagnostic>& diagnostics) {
  std::vector<IrNote> notes;
  std::unordered_set<std::string> ids;

  for (const NoteDef& entry : module.notes) {
    // The first entry with an id is kept; later entries with that id are reported and skipped.
    if (!ids.insert(entry.id).second) {
      diagnostics.push_back(
          diagnostic_error_owned("duplicate note id `" + entry.id + "` in `notes {}`", entry.span, "E_NOTE_004"));
      continue;
    }
    if (entry.placement) {
      std::optional<std::string_view> instance = placement_instance(*entry.placement);
      // The referenced name must be among the anchors built from the lowered instances and net
      // taps.
      if (instance && !anchors.contains(*instance)) {
        diagnostics.push_back(diagnostic_error_owned(
            "note `" + entry.id + "` placement references unknown instance `" + std::string(*instance) + "`",
            entry.span, "E_NOTE_003"));
        continue;  // the id stays taken
      }
    }
    IrNote note;
    note.id = entry.id;
    note.text = entry.body;
    note.origin.value = NoteOrigin::Block{};
    // Notes take a rotation but are always lowered with MirrorMode::Absent.
    note.placement = lower_placement(entry.placement, rotation_from_degrees(entry.rot), MirrorMode::Absent);
    // A note is visible unless written otherwise.
    note.visible = entry.visible.value_or(true);
    note.lock = parse_lock_level(entry.lock);
    note.style = lower_note_style(entry.style);
    note.span = entry.span;
    notes.push_back(std::move(note));
  }

  for (const InstanceDef& instance : module.instances) {
    if (!instance.note) continue;
    std::string id = instance.name + "__inline";
    // The single-line check comes first, so a multi-line inline note never takes its id; a block
    // note "R1__inline" plus a one-line note on instance R1 yields E_NOTE_005.
    if (!check_inline_note(id, *instance.note, instance.span, diagnostics)) continue;
    if (!ids.insert(id).second) {
      diagnostics.push_back(diagnostic_error_owned(
          "duplicate inline note on instance `" + instance.name + "`", instance.span, "E_NOTE_005"));
      continue;
    }
    IrNote note;
    note.id = std::move(id);
    note.text = *instance.note;
    note.origin.value = NoteOrigin::Instance{instance.name};
    note.span = instance.span;
    notes.push_back(std::move(note));
  }
  return notes;
}

// Their ids ("__conn_" and the statement's index) are never tested for duplicates, so these notes
// need nothing of the others.
std::vector<IrNote> lower_connection_notes(const std::vector<Connection>& statements,
                                           std::vector<SourceDiagnostic>& diagnostics) {
  std::vector<IrNote> notes;
  // The index counts every statement, not only those with notes, so a note on the third statement
  // is "__conn_2" even if the first two have none.
  for (std::size_t index = 0; index < statements.size(); ++index) {
    const Connection& statement = statements[index];
    if (!statement.note) continue;
    std::string id = "__conn_" + std::to_string(index);
    if (!check_inline_note(id, *statement.note, statement.span, diagnostics)) continue;
    IrNote note;
    note.id = std::move(id);
    note.text = *statement.note;
    note.origin.value = NoteOrigin::ConnectionStatement{index};
    note.span = statement.span;
    notes.push_back(std::move(note));
  }
  return notes;
}

}  // namespace vorn
