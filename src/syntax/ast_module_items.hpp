// The elements of a module's instances, ports, nets, style and flow blocks.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "syntax/diagnostic.hpp"
#include "syntax/expr.hpp"
#include "text/heap_container.hpp"
#include "text/heap_value.hpp"

namespace vorn {

// ---- Shared by instances, nets, notes and calc entries ----

struct InlineStyleDecl {
  std::string name;
  std::string value;
  Span span;
  bool operator==(const InlineStyleDecl&) const = default;
};

// What a "place:" position refers to.
struct PlaceTarget {
  struct Absolute {
    bool operator==(const Absolute&) const = default;
  };
  struct Pin {
    std::string instance;
    std::string pin;
    bool operator==(const Pin&) const = default;
  };
  struct Instance {
    std::string instance;
    bool operator==(const Instance&) const = default;
  };
  // A default `PlaceTarget` holds `Absolute`, the first alternative.
  std::variant<Absolute, Pin, Instance> value;
  bool operator==(const PlaceTarget&) const = default;
};

struct Placement {
  PlaceTarget target;
  std::optional<std::string> anchor;  // set by a later "anchor:"
  std::int32_t x = 0;                 // the position for Absolute, else the offset from the target
  std::int32_t y = 0;
  bool operator==(const Placement&) const = default;
};

struct SymbolTemplateParam {
  std::string name;
  std::uint32_t value = 0;
  bool operator==(const SymbolTemplateParam&) const = default;
};

struct SymbolTemplateRef {
  std::string name;
  std::vector<SymbolTemplateParam> params;
  Span span;
  bool operator==(const SymbolTemplateRef&) const = default;
};

struct BlockArg {
  std::string key;
  std::string value;
  // Lets a consumer tell a quoted value from a bare word, since `value` stores both as text.
  bool quoted = false;  // the value was a string literal
  Span span;
  bool operator==(const BlockArg&) const = default;
};

// ---- Ports ----

struct PortSide {
  std::string side_name;
  // A side written without a slot uses slot 1.
  std::uint32_t slot = 1;
  bool operator==(const PortSide&) const = default;
};

struct PortDef {
  std::string name;
  // The same field holds either kind of name; nothing in this record says which one it is.
  std::string port_type;  // electrical type keyword or bundle type name
  std::string direction;
  std::optional<PortSide> side;
  Span span;
  bool operator==(const PortDef&) const = default;
};

// ---- Instances ----

struct InstanceParam {
  std::string name;
  // Kept as an expression tree rather than a value, so it is evaluated later.
  Expr value;
  Span span;
  bool operator==(const InstanceParam&) const = default;
};

struct UnitOverride {
  std::string suffix;
  std::optional<Placement> placement;
  std::optional<std::string> mirror;
  std::optional<std::string> lock;
  // Unsigned 16-bit, unlike the signed rotation of figures.
  std::optional<std::uint16_t> rot;
  bool operator==(const UnitOverride&) const = default;
};

struct PinOverride {
  std::string key;
  std::string value;
  bool operator==(const PinOverride&) const = default;
};

// Held by the thousand in a stored document: the members that are rarely set sit on the heap.
struct InstanceDef {
  std::string name;
  std::string type_name;
  std::vector<InstanceParam> params;
  HeapOptional<Placement> placement;
  HeapOptional<std::string> mirror;
  HeapOptional<std::string> lock;
  HeapVector<InlineStyleDecl> style;
  HeapVector<std::string> nc_pins;
  HeapVector<PinOverride> pin_overrides;
  HeapVector<UnitOverride> unit_overrides;
  HeapOptional<std::string> note;
  Span span;
  // Small fields such as this one stay inline next to `span`, and only the larger optional members
  // go behind the heap wrappers.
  std::optional<std::uint16_t> rot;
  bool nc_all = false;
  std::optional<bool> expand;
  std::optional<bool> show_pin_labels;
  // A defaulted comparison is usable only if every member supports `==`, which includes each heap
  // wrapper.
  bool operator==(const InstanceDef&) const = default;
};

struct BlockInstance {
  std::string name;
  std::vector<BlockArg> args;
  std::vector<PortDef> ports;
  // A plain `std::optional`, unlike `InstanceDef`'s heap wrapper, so it is stored inside the
  // record.
  std::optional<Placement> placement;
  std::optional<std::string> mirror;
  std::optional<std::string> lock;
  std::vector<InlineStyleDecl> style;
  Span span;
  std::optional<std::uint16_t> rot;
  bool operator==(const BlockInstance&) const = default;
};

struct FlowNodeInstance {
  std::string name;
  std::vector<BlockArg> args;
  std::optional<Placement> placement;
  std::optional<std::string> mirror;
  std::optional<std::string> lock;
  std::vector<InlineStyleDecl> style;
  Span span;
  std::optional<std::uint16_t> rot;
  bool operator==(const FlowNodeInstance&) const = default;
};

struct NetTapInstance {
  std::string id;
  std::string net;
  std::optional<Placement> placement;
  std::optional<std::string> mirror;
  std::optional<std::string> lock;
  std::vector<InlineStyleDecl> style;
  std::optional<SymbolTemplateRef> symbol;
  // Stored as a plain pair, not as a `FigureCoord` or `Placement`.
  std::optional<std::pair<double, double>> label_offset;
  Span span;
  std::optional<std::uint16_t> rot;
  bool operator==(const NetTapInstance&) const = default;
};

// ---- Nets ----

struct NetDef {
  std::string name;
  std::string electrical_type;
  std::optional<SymbolTemplateRef> symbol;
  // Stored independently of `symbol`, which may be set at the same time.
  bool label_only = false;
  Span span;
  bool operator==(const NetDef&) const = default;
};

// ---- Module style ----

struct ModuleStyleSelector {
  struct Universal {
    bool operator==(const Universal&) const = default;
  };
  struct Type {
    std::string name;
    bool operator==(const Type&) const = default;
  };
  struct Id {
    std::string name;
    bool operator==(const Id&) const = default;
  };
  // A default selector holds `Universal`, the first alternative.
  std::variant<Universal, Type, Id> value;
  bool operator==(const ModuleStyleSelector&) const = default;
};

struct ModuleStyleRule {
  ModuleStyleSelector selector;
  std::vector<InlineStyleDecl> declarations;
  Span span;
  bool operator==(const ModuleStyleRule&) const = default;
};

// ---- Flow ----

struct FlowRef {
  std::string name;  // may hold a dot
  Span span;
  bool operator==(const FlowRef&) const = default;
};

struct FlowArrow {
  // Empty for an arrow written without a label.
  std::optional<std::string> label;
  Span span;
  bool operator==(const FlowArrow&) const = default;
};

// A chain of flow nodes: refs in order and the arrows between consecutive refs.
struct FlowEdge {
  std::vector<FlowRef> refs;
  std::vector<FlowArrow> arrows;
  Span span;
  bool operator==(const FlowEdge&) const = default;
};

}  // namespace vorn
