// Lowered notes of a module: block notes and the inline notes of instances and connections.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "model/ir_placement.hpp"
#include "syntax/diagnostic.hpp"

namespace vorn {

// Where a note came from.
struct NoteOrigin {
  // An entry of a `notes` block.
  struct Block {
    bool operator==(const Block&) const = default;
  };
  // The `note:` text of the named instance definition.
  struct Instance {
    std::string name;
    bool operator==(const Instance&) const = default;
  };
  // The `note:` text of a connection statement, counted over all statements of `connections`.
  struct ConnectionStatement {
    std::uint64_t index = 0;
    bool operator==(const ConnectionStatement&) const = default;
  };

  std::variant<Block, Instance, ConnectionStatement> value;

  bool operator==(const NoteOrigin&) const = default;
};

struct NoteStyle {
  std::optional<double> font_size;
  std::optional<std::string> fill;
  std::optional<std::string> stroke;
  std::optional<std::string> font_weight;
  std::optional<std::string> font_style;
  std::optional<std::string> background;
  std::optional<std::string> text_align;

  bool operator==(const NoteStyle&) const = default;
};

struct IrNote {
  std::string id;    // unique among the block and instance notes
  std::string text;  // lines joined by line feeds
  NoteOrigin origin;
  std::optional<IrPlacement> placement;  // block notes only
  bool visible = true;
  LockLevel lock = LockLevel::Absent;
  std::optional<NoteStyle> style;
  Span span;  // an inline note's is that of its instance definition or statement

  bool operator==(const IrNote&) const = default;
};

}  // namespace vorn
