// Lowering of one part declaration, and the pin-type and symbol helpers module lowering shares.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "model/part.hpp"
#include "syntax/ast.hpp"
#include "syntax/diagnostic.hpp"

namespace vorn {

// The electrical type named by `keyword` (exact), or "E100" at `span`.
std::variant<PinType, SourceDiagnostic> parse_pin_type(std::string_view keyword, Span span);

// The electrical type keyword of a pin type, as a part's pin list writes it ("open_collector").
std::string_view pin_type_keyword(PinType type);

// The variant name of a pin type, as findings and hovers show it ("OpenCollector").
std::string_view pin_type_name(PinType type);

// The side named by `side` ("left", "right", "top", "bottom", exact); None for anything else.
PinSide parse_pin_side(std::optional<std::string_view> side);

// The template name and arguments of a symbol declaration; its span is not kept.
SymbolRef clone_symbol_ref(const SymbolDecl& decl);

// Lowers parameters, pins, symbol, footprints, units and metadata. Findings (parameter findings
// first, then E100 in pin order) go to `diagnostics`.
IrPart lower_part(const PartDef& part, std::vector<SourceDiagnostic>& diagnostics);

}  // namespace vorn
