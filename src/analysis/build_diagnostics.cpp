/*
 * Gathers every finding for one text. header_findings checks the version header and, only when a
 * version is declared, gates the features detected in the syntax tree. build_diagnostics lowers
 * the bundles and runs the bundle link checks on every module, but only the first module's
 * connections are replaced with the rewritten list. It then runs the design rule check on that
 * first module, unless an error was already found. The output order is: header finding, parse
 * findings, feature finding, model findings, bundle findings, rule findings, then an optional hint
 * about an empty first module. drop_unread_connections trims a module before this call down to
 * what build_diagnostics reads.
 */
#include "analysis/build_diagnostics.hpp"

#include <optional>
#include <string>
#include <unordered_set>
#include <utility>

#include "analysis/bundle_links.hpp"
#include "analysis/version_check.hpp"
#include "drc/drc.hpp"
#include "text/vector_append.hpp"

namespace vorn {

namespace {

// An empty list gives false; only severity_error counts, so warnings and hints never block the
// rule check.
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
    // The sets hold views into the parts' and instances' names, which live only as long as the
    // caller's lists.
    std::unordered_set<std::string_view> local_names;
    for (const IrPart& part : local_parts) local_names.insert(part.name);
    std::unordered_set<std::string_view> used_names;
    for (const IrInstance& instance : module.instances) used_names.insert(instance.type_name);
    for (const IrPart& part : imported_parts) {
      if (used_names.contains(part.name) && !local_names.contains(part.name)) parts.push_back(part);
    }
  }
  // Local parts follow only when at least one imported part was kept. For example, imported {R,
  // C}, local {C} and instances typed R and C give {R, local C}; imported {C} alone gives an empty
  // result.
  if (!parts.empty()) parts.insert(parts.end(), local_parts.begin(), local_parts.end());
  return parts;
}

}  // namespace

HeaderFindings header_findings(std::string_view text, const AstFile& ast) {
  // features stays empty unless the header declares a version.
  HeaderFindings head{check_version_header(text), std::nullopt};
  if (head.header.declared) {
    head.features = check_features(*head.header.declared, head.header.span, detect_features(ast));
  }
  return head;
}

std::vector<SourceDiagnostic> build_diagnostics(const HeaderFindings& head,
                                                const std::vector<SourceDiagnostic>& parse_findings,
                                                const std::vector<BundleDef>& bundles, IrFile& design,
                                                const std::vector<IrPart>& imported_parts) {
  // A copy, so design.diagnostics itself is left as it is.
  std::vector<SourceDiagnostic> model_findings = design.diagnostics;
  LoweredBundles lowered = lower_bundles(bundles);
  append(model_findings, std::move(lowered.diagnostics));

  // The rule check sees the first module's connections as the bundle checks rewrite them.
  std::vector<SourceDiagnostic> bundle_findings;
  {
    // The lookup points into lowered.bundles and design.modules. The loop below changes only
    // connections, so the names and ports it reads stay valid.
    const BundleLookup lookup(lowered.bundles, design.modules);
    for (IrModule& module : design.modules) {
      // Compared by address: only the first module is rewritten in place. For the other modules
      // only the findings are kept and the rewritten list is dropped.
      if (&module == &design.modules.front()) {
        check_bundle_links(module, lookup, bundle_findings);
      } else {
        (void)rewritten_bundle_links(module, lookup, bundle_findings);
      }
    }
  }

  std::vector<SourceDiagnostic> rule_findings;
  // Any error in the header, parse, model or bundle findings stops the rule check, since it would
  // run on a broken model.
  const bool blocked = (head.header.finding && head.header.finding->severity == severity_error) ||
                       has_error(parse_findings) || has_error(model_findings) || has_error(bundle_findings);
  if (!blocked && !design.modules.empty()) {
    const IrModule& first = design.modules.front();
    const std::vector<IrPart> with_imported = parts_for_rule_check(first, design.parts, imported_parts);
    // An empty with_imported means no imported part is used, so the file's own parts are passed
    // without a copy.
    rule_findings = run_drc(first, with_imported.empty() ? design.parts : with_imported, DrcOptions{});
  }

  std::vector<SourceDiagnostic> out;
  // Each 1 is room for a single optional finding: the header finding, the feature finding and the
  // empty-module hint.
  out.reserve(1 + parse_findings.size() + 1 + model_findings.size() + bundle_findings.size() +
              rule_findings.size() + 1);
  if (head.header.finding) out.push_back(*head.header.finding);
  out.insert(out.end(), parse_findings.begin(), parse_findings.end());
  if (head.features) out.push_back(*head.features);
  append(out, std::move(model_findings));
  append(out, std::move(bundle_findings));
  append(out, std::move(rule_findings));

  if (!design.modules.empty()) {
    const IrModule& first = design.modules.front();
    // The hint is added even when the rule check was blocked. It fires only when the first module
    // has no instances, blocks, flow nodes or flow edges.
    if (first.instances.empty() && first.blocks.empty() && first.flow_nodes.empty() && first.flow_edges.empty()) {
      out.push_back(SourceDiagnostic{"module `" + first.name +
                                         "` has no instances or flow edges — it will render as an empty canvas; "
                                         "instantiate it from a parent module to see it drawn",
                                     std::string("W_MODULE_001"), Span{}, severity_hint, FindingKind::Workspace});
    }
  }
  return out;
}

void drop_unread_connections(IrModule& module, std::size_t index) {
  // Done for every module, index 0 included, since build_diagnostics reads no bundle connections.
  release(module.bundle_connections);
  // The first module keeps all its connections because the rule check walks them.
  if (index == 0) return;
  std::vector<IrConnection> read;
  // Connections the bundle checks never read are left behind as moved-from values and vanish with
  // the assignment below.
  for (IrConnection& connection : module.connections) {
    if (read_by_bundle_checks(connection)) read.push_back(std::move(connection));
  }
  module.connections = std::move(read);
}

}  // namespace vorn
