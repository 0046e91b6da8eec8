#include "analysis/build_diagnostics.hpp"

#include <optional>
#include <string>
#include <unordered_set>
#include <utility>

#include "analysis/bundle_links.hpp"
#include "analysis/version_check.hpp"
#include "drc/drc.hpp"
#include "model/build_ir.hpp"
#include "text/vector_append.hpp"

namespace vorn {

namespace {

bool has_error(const std::vector<SourceDiagnostic>& findings) {
  for (const SourceDiagnostic& finding : findings) {
    if (finding.severity == severity_error) return true;
  }
  return false;
}

// The parts the rule check sees: imported parts not shadowed by a part of the file, then the
// file's own. The rule check looks parts up only by the type names of the module's instances, so
// imported parts no instance names are left out; the findings are the same, the copies fewer.
// Empty when no imported part is used: the file's own list then serves as it is.
std::vector<IrPart> parts_for_rule_check(const IrModule& module, const std::vector<IrPart>& local_parts,
                                         const std::vector<IrPart>& imported_parts) {
  std::vector<IrPart> parts;
  if (!imported_parts.empty()) {
    std::unordered_set<std::string_view> local_names;
    for (const IrPart& part : local_parts) local_names.insert(part.name);
    std::unordered_set<std::string_view> used_names;
    for (const IrInstance& instance : module.instances) used_names.insert(instance.type_name);
    for (const IrPart& part : imported_parts) {
      if (used_names.contains(part.name) && !local_names.contains(part.name)) parts.push_back(part);
    }
  }
  if (!parts.empty()) parts.insert(parts.end(), local_parts.begin(), local_parts.end());
  return parts;
}

}  // namespace

std::vector<SourceDiagnostic> build_diagnostics(std::string_view text, const std::vector<IrPart>& imported_parts) {
  return build_diagnostics(text, parse_source(text), imported_parts);
}

std::vector<SourceDiagnostic> build_diagnostics(std::string_view text, const ParseResult& parsed,
                                                const std::vector<IrPart>& imported_parts) {
  return build_diagnostics(text, parsed, build_ir(parsed.ast, text), imported_parts);
}

std::vector<SourceDiagnostic> build_diagnostics(std::string_view text, const ParseResult& parsed, const IrFile& design,
                                                const std::vector<IrPart>& imported_parts) {
  const VersionHeader header = check_version_header(text);

  std::optional<SourceDiagnostic> feature_finding;
  if (header.declared) feature_finding = check_features(*header.declared, header.span, detect_features(parsed.ast));

  std::vector<SourceDiagnostic> model_findings = design.diagnostics;
  LoweredBundles bundles = lower_bundles(parsed.ast.bundles);
  append(model_findings, std::move(bundles.diagnostics));

  std::vector<SourceDiagnostic> bundle_findings;
  // The rule check sees the first module's connections as the bundle checks rewrite them; the
  // model itself stays as built, for the snapshot that keeps it.
  std::optional<std::vector<IrConnection>> first_rewritten;
  {
    const BundleLookup lookup(bundles.bundles, design.modules);
    for (const IrModule& module : design.modules) {
      std::optional<std::vector<IrConnection>> rewritten = rewritten_bundle_links(module, lookup, bundle_findings);
      if (&module == &design.modules.front()) first_rewritten = std::move(rewritten);
    }
  }

  std::vector<SourceDiagnostic> rule_findings;
  const bool blocked = (header.finding && header.finding->severity == severity_error) ||
                       has_error(parsed.diagnostics) || has_error(model_findings) || has_error(bundle_findings);
  if (!blocked && !design.modules.empty()) {
    std::optional<IrModule> relinked;
    if (first_rewritten) {
      relinked = design.modules.front();
      relinked->connections = std::move(*first_rewritten);
    }
    const IrModule& first = relinked ? *relinked : design.modules.front();
    const std::vector<IrPart> with_imported = parts_for_rule_check(first, design.parts, imported_parts);
    rule_findings = run_drc(first, with_imported.empty() ? design.parts : with_imported, DrcOptions{});
  }

  std::vector<SourceDiagnostic> out;
  out.reserve(1 + parsed.diagnostics.size() + 1 + model_findings.size() + bundle_findings.size() +
              rule_findings.size() + 1);
  if (header.finding) out.push_back(*header.finding);
  out.insert(out.end(), parsed.diagnostics.begin(), parsed.diagnostics.end());
  if (feature_finding) out.push_back(std::move(*feature_finding));
  append(out, std::move(model_findings));
  append(out, std::move(bundle_findings));
  append(out, std::move(rule_findings));

  if (!design.modules.empty()) {
    const IrModule& first = design.modules.front();
    if (first.instances.empty() && first.blocks.empty() && first.flow_nodes.empty() && first.flow_edges.empty()) {
      out.push_back(SourceDiagnostic{"module `" + first.name +
                                         "` has no instances or flow edges — it will render as an empty canvas; "
                                         "instantiate it from a parent module to see it drawn",
                                     std::string("W_MODULE_001"), Span{}, severity_hint, FindingKind::Workspace});
    }
  }
  return out;
}

}  // namespace vorn
