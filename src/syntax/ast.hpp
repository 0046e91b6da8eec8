// The syntax tree of one source or library file. Every record owns its texts: nothing here points
// into the source text or the parse tree.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "syntax/ast_annotations.hpp"
#include "syntax/ast_connection.hpp"
#include "syntax/ast_module_items.hpp"
#include "syntax/diagnostic.hpp"
#include "syntax/expr.hpp"

namespace vorn {

// ---- Parts ----

struct PinDef {
  std::string name;
  std::string electrical_type;
  std::optional<std::uint32_t> pad;
  std::optional<std::string> side;
  Span span;
  // The defaulted comparison checks every member in declaration order, `span` included, so two
  // identical pins written at different places compare unequal.
  bool operator==(const PinDef&) const = default;
};

struct SymbolArg {
  std::string name;
  std::uint32_t value = 0;
  bool operator==(const SymbolArg&) const = default;
};

struct SymbolDecl {
  std::string name;
  std::vector<SymbolArg> args;
  Span span;
  bool operator==(const SymbolDecl&) const = default;
};

struct FootprintsDecl {
  std::optional<std::string> default_;  // `default` is a keyword
  std::vector<std::string> alternatives;
  Span span;
  bool operator==(const FootprintsDecl&) const = default;
};

struct MetadataValue {
  struct Text {
    std::string value;
    bool operator==(const Text&) const = default;
  };
  struct List {
    std::vector<std::string> values;
    bool operator==(const List&) const = default;
  };
  // A default-constructed value holds the first alternative, a `Text` with an empty string.
  std::variant<Text, List> value;
  bool operator==(const MetadataValue&) const = default;
};

struct MetadataField {
  std::string key;
  MetadataValue value;
  bool operator==(const MetadataField&) const = default;
};

struct MetadataBlock {
  std::vector<MetadataField> fields;
  Span span;
  bool operator==(const MetadataBlock&) const = default;
};

struct PinBinding {
  std::string from;
  std::string to;
  bool operator==(const PinBinding&) const = default;
};

struct UnitDef {
  std::string name;
  std::vector<std::string> pins;
  std::vector<PinBinding> pin_map;
  // Each unit carries its own symbol, separate from the part-level `symbol`.
  SymbolDecl symbol;
  bool operator==(const UnitDef&) const = default;
};

struct PartDef {
  std::string name;
  std::vector<std::string> doc;
  std::vector<ParamDef> params;
  std::vector<PinDef> pins;
  SymbolDecl symbol;
  FootprintsDecl footprints;
  // Absent when no metadata was given, as opposed to an empty block.
  std::optional<MetadataBlock> metadata;
  std::vector<UnitDef> units;
  Span span;
  bool operator==(const PartDef&) const = default;
};

// ---- Bundles ----

struct BundleSignal {
  std::string name;
  std::string electrical_type;
  Span span;
  bool operator==(const BundleSignal&) const = default;
};

struct BundleDef {
  std::string name;
  // One entry per doc comment, each passed through `doc_line` by `build_bundle`.
  std::vector<std::string> doc;
  std::vector<ParamDef> params;
  // Filled from every signals block in order, and unnamed signals are never added.
  std::vector<BundleSignal> signals;
  // The entries of all style blocks, concatenated in source order.
  std::vector<InlineStyleDecl> style;
  // `build_bundle` assigns each metadata block it meets, so only the last one survives.
  std::optional<MetadataBlock> metadata;
  Span span;
  bool operator==(const BundleDef&) const = default;
};

// ---- Custom symbols ----

enum class PinDirection : std::uint8_t { Left = 0, Right = 1, Up = 2, Down = 3 };
enum class TextAnchor : std::uint8_t { Left = 0, Center = 1, Right = 2 };

struct SymbolPinDef {
  std::string name;
  double x = 0.0;
  double y = 0.0;
  // A pin with no direction written points Right.
  PinDirection direction = PinDirection::Right;
  std::optional<double> length;
  std::optional<bool> show_label;
  Span span;
  bool operator==(const SymbolPinDef&) const = default;
};

struct DrawPoint {
  double x = 0.0;
  double y = 0.0;
  bool operator==(const DrawPoint&) const = default;
};

struct LabelAnchor {
  double x = 0.0;
  double y = 0.0;
  TextAnchor anchor = TextAnchor::Center;
  bool operator==(const LabelAnchor&) const = default;
};

struct DrawCommand {
  struct Line {
    DrawPoint from;
    DrawPoint to;
    bool operator==(const Line&) const = default;
  };
  struct Rect {
    DrawPoint origin;
    double width = 0.0;
    double height = 0.0;
    std::optional<double> stroke_width;
    bool operator==(const Rect&) const = default;
  };
  struct Circle {
    DrawPoint center;
    double radius = 0.0;
    bool filled = false;
    bool operator==(const Circle&) const = default;
  };
  struct Arc {
    DrawPoint center;
    double radius = 0.0;
    double start = 0.0;
    double sweep = 0.0;
    bool operator==(const Arc&) const = default;
  };
  struct Polyline {
    std::vector<DrawPoint> points;
    bool operator==(const Polyline&) const = default;
  };
  struct FilledPolygon {
    std::vector<DrawPoint> points;
    bool operator==(const FilledPolygon&) const = default;
  };
  struct Text {
    std::string text;
    DrawPoint at;
    double size = 0.0;
    TextAnchor anchor = TextAnchor::Center;
    bool operator==(const Text&) const = default;
  };

  // The alternatives' order sets `index()`, and a default `DrawCommand` holds a `Line` from (0, 0)
  // to (0, 0).
  std::variant<Line, Rect, Circle, Arc, Polyline, FilledPolygon, Text> command;
  bool operator==(const DrawCommand&) const = default;
};

struct SymbolDef {
  std::string name;
  std::vector<std::string> doc;
  std::vector<SymbolPinDef> pins;
  std::vector<DrawCommand> draw;
  std::optional<LabelAnchor> label_anchor;
  Span span;
  bool operator==(const SymbolDef&) const = default;
};

// ---- Modules ----

// One module declaration. Every list keeps source order; blocks of one kind accumulate.
struct ModuleDef {
  std::string name;
  std::vector<std::string> doc;
  std::vector<PortDef> ports;
  std::vector<ParamDef> params;
  std::vector<InstanceDef> instances;
  // Connection blocks are appended here by `build_connections`, so statements from several blocks
  // end up in one list in source order.
  std::vector<Connection> connections;
  std::vector<NetDef> nets;
  std::vector<ModuleStyleRule> style_rules;
  std::vector<FlowEdge> flow_edges;
  std::vector<BlockInstance> block_instances;
  std::vector<FlowNodeInstance> flow_nodes;
  // Uses the same `Connection` record as `connections`; `is_equality` tells `==` links apart from
  // `->` chains.
  std::vector<Connection> bundle_connections;
  std::vector<NetTapInstance> net_taps;
  std::vector<NoteDef> notes;
  std::vector<FigureDef> figures;
  std::vector<PlotDef> plots;
  std::vector<CalcVarDef> calc_vars;
  std::vector<CalcFormulaDef> calc_formulas;
  Span span;
  // A plain byte rather than an enum, so the field can hold any value from 0 to 255, not only the
  // four listed.
  std::uint8_t stereotype = 3;  // 0 circuit, 1 block diagram, 2 flow chart, 3 none
  bool operator==(const ModuleDef&) const = default;
};

// ---- File ----

struct LibraryHeader {
  std::string name;
  std::optional<std::string> version;
  std::optional<std::string> license;
  std::vector<std::string> authors;
  std::optional<std::string> vorn_version;
  Span span;
  bool operator==(const LibraryHeader&) const = default;
};

struct UseStmt {
  std::vector<std::string> path;
  std::vector<std::string> names;
  std::optional<std::string> file_path;
  // A second span, kept apart from `span`, which lets a location point at the path alone rather
  // than the whole statement.
  Span path_span;
  Span span;
  bool operator==(const UseStmt&) const = default;
};

struct AstFile {
  // Absent when the file has no library header.
  std::optional<LibraryHeader> library;
  std::vector<UseStmt> uses;
  std::vector<PartDef> parts;
  std::vector<ModuleDef> modules;
  std::vector<SymbolDef> symbols;
  std::vector<BundleDef> bundles;
  // Compares whole trees member by member, so the cost grows with the size of both files.
  bool operator==(const AstFile&) const = default;
};

}  // namespace vorn
