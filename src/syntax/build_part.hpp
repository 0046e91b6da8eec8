// Part declarations. The builder copies what is written without judging it and reports nothing:
// electrical types, sides and parameter types stay texts for the design model.
#pragma once

#include "grammar/grammar.hpp"
#include "syntax/ast.hpp"
#include "syntax/span.hpp"

namespace vorn {

// A `part_def` node. Parameters and pins of several blocks accumulate; a later symbol,
// footprints, metadata or units block replaces an earlier one.
PartDef build_part(ParseNode node, const LineIndex& lines);

// A `symbol_decl` node of a part or unit.
SymbolDecl build_symbol_decl(ParseNode node, const LineIndex& lines);

// A `metadata_block` node of a part or bundle.
MetadataBlock build_metadata_block(ParseNode node, const LineIndex& lines);

}  // namespace vorn
