// The result of analysing one document: an immutable snapshot that editor requests read while
// the next analysis may already be under way.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "model/ir_module.hpp"
#include "model/ir_net.hpp"
#include "model/part.hpp"
#include "syntax/ast.hpp"
#include "syntax/span.hpp"
#include "workspace/imported_definitions.hpp"

namespace vorn {

// The snapshot keeps of the syntax tree and of the design model what the editor requests read, in
// types of its own: the connection statements and the instances' parameters, the bulk of both,
// have no place in it.

// An instance by name, as the requests find it in the tree.
struct StoredInstanceDef {
  std::string name;
  std::string type_name;
  Span span;
  bool operator==(const StoredInstanceDef&) const = default;
};

// A module of the tree: what go to definition, references and the outline look up.
struct StoredModuleDef {
  std::string name;
  std::vector<PortDef> ports;
  std::vector<StoredInstanceDef> instances;
  std::vector<NetDef> nets;
  std::vector<BlockInstance> block_instances;
  std::vector<FlowNodeInstance> flow_nodes;
  Span span;
  bool operator==(const StoredModuleDef&) const = default;
};

// The tree without its library header.
struct StoredAst {
  std::vector<UseStmt> uses;
  std::vector<PartDef> parts;
  std::vector<StoredModuleDef> modules;
  std::vector<SymbolDef> symbols;
  std::vector<BundleDef> bundles;
  bool operator==(const StoredAst&) const = default;
};

// An instance of a module of the model.
struct StoredIrInstance {
  std::string name;
  std::string type_name;
  bool operator==(const StoredIrInstance&) const = default;
};

// A module of the model: what hover and completion list.
struct StoredIrModule {
  std::string name;
  std::vector<StoredIrInstance> instances;
  std::vector<IrNet> nets;
  bool operator==(const StoredIrModule&) const = default;
};

// The stored forms, made by moving out of the tree and the model's modules; the rest of them goes.
StoredAst store_ast(AstFile ast);
std::vector<StoredIrModule> store_modules(std::vector<IrModule> modules);

// Shared as std::shared_ptr<const DocumentState>. `lines` points into `text`, so a state is
// neither copied nor moved once built.
struct DocumentState {
  std::string text;
  StoredAst ast;  // the parse findings are not kept
  std::vector<IrPart> ir_parts;
  std::vector<StoredIrModule> ir_modules;
  // The three imported lists stay empty for a document without a local file path.
  std::vector<IrPart> imported_parts;
  std::vector<ImportedDefinition> imported_definitions;
  std::vector<ResolvedUse> resolved_uses;  // one per `use` whose file was found and read
  LineIndex lines;

  explicit DocumentState(std::string document_text)
      : text(std::move(document_text)), lines(LineIndex::build(text)) {}
  DocumentState(const DocumentState&) = delete;
  DocumentState& operator=(const DocumentState&) = delete;
};

}  // namespace vorn
