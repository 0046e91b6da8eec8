// Bundle declarations and the inline style blocks that bundles, modules and instances share.
// Neither builder reports anything.
#pragma once

#include <vector>

#include "grammar/grammar.hpp"
#include "syntax/ast.hpp"
#include "syntax/span.hpp"

namespace vorn {

// A `bundle_def` node. Signals and style entries of several blocks accumulate; a later metadata
// block replaces an earlier one; a signal without a name is left out.
BundleDef build_bundle(ParseNode node, const LineIndex& lines);

// A block whose children are `inline_style_decl` nodes (a `bundle_style_block`, or the
// `inline_style_block` of modules and instances): one entry per declaration, in order, values
// trimmed and otherwise as written.
std::vector<InlineStyleDecl> build_inline_style(ParseNode block, const LineIndex& lines);

}  // namespace vorn
