/*
 * Checks a text's version header and the features the file uses. check_version_header scans from
 * the top, skipping blank lines and other comment lines, until it finds the header or reaches the
 * first line not starting with '#'. The header's value is parsed and compared with the toolchain
 * version. detect_features collects the language features present, first from the file-level lists
 * and then from each module. check_features compares the version those features require with the
 * declared one and warns, listing the newest features, when the declaration is older.
 */
#include "analysis/version_check.hpp"

#include <algorithm>
#include <cstdint>
#include <string>
#include <type_traits>
#include <unordered_set>
#include <variant>
#include <vector>

#include "syntax/parse_source.hpp"
#include "text/trim.hpp"

namespace vorn {

namespace {

// Every header finding is an error of kind Other; only check_features builds its warning directly.
SourceDiagnostic version_error(std::string message, const char* code, Span span) {
  return SourceDiagnostic{std::move(message), std::string(code), span, severity_error, FindingKind::Other};
}

// A zero-length span at the given offset in column 1, pointing at the first code line or at the
// start of the text.
SourceDiagnostic missing_header(std::uint64_t offset, std::uint32_t line) {
  return version_error("missing `# vorn-version: " + std::string(toolchain_version) +
                           "` header. Run `vorn migrate <file>` to add it. Promoted to an error in v0.3.0.",
                       "E_VERSION_001", Span{offset, offset, line, 1});
}

// The declared version of a header line, or its finding.
void read_declared_version(std::string_view version_text, VersionHeader& header) {
  const std::optional<Version> declared = parse_version(version_text);
  if (!declared) {
    header.finding = version_error("`# vorn-version: " + std::string(version_text) +
                                       "` is not a valid `MAJOR.MINOR.PATCH` triple. Use `# vorn-version: " +
                                       std::string(toolchain_version) +
                                       "` for files written against the current toolchain.",
                                   "E_VERSION_002", header.span);
    return;
  }
  header.declared = declared;
  // declared stays set even when it is too new, so callers have it alongside the finding; the
  // toolchain's own version string must parse for this comparison.
  if (*declared > *parse_version(toolchain_version)) {
    header.finding = version_error("file declares `# vorn-version: " + format_version(*declared) +
                                       "` but this toolchain is " + std::string(toolchain_version) +
                                       ". Upgrade `vorn` to a version that supports the file's features.",
                                   "E_VERSION_002", header.span);
  }
}

void add_figure_features(const FigureDef& figure, FeatureSet& features) {
  const auto& shape = figure.shape.value;
  if (std::holds_alternative<FigureShape::Parametric>(shape)) features.insert(Feature::ParametricFigure);
  if (std::holds_alternative<FigureShape::Pattern>(shape) || std::holds_alternative<FigureShape::Mirror>(shape)) {
    features.insert(Feature::PatternMirrorFigure);
  }
}

void add_module_features(const ModuleDef& module, const std::unordered_set<std::string_view>& module_names,
                         FeatureSet& features) {
  // Bundle connections or any "==" connection count as bundle port use; one match is enough, hence
  // the break.
  if (!module.bundle_connections.empty()) features.insert(Feature::BundlePort);
  for (const Connection& connection : module.connections) {
    if (connection.is_equality) {
      features.insert(Feature::BundlePort);
      break;
    }
  }
  for (const InstanceDef& instance : module.instances) {
    if (!instance.unit_overrides.empty()) features.insert(Feature::MultiUnitIc);
    // module_names holds views of the file's own module names, so the file must outlive the set;
    // an instance typed by one of them marks hierarchical instantiation.
    if (module_names.contains(instance.type_name)) features.insert(Feature::HierarchicalInstantiation);
    if (!instance.style.empty()) features.insert(Feature::InlineStyle);
  }
  // Block diagram primitives are recorded for a stereotype of 1 or 2, or for any block instance,
  // flow node or flow edge.
  if (module.stereotype == 1 || module.stereotype == 2 || !module.block_instances.empty() ||
      !module.flow_nodes.empty() || !module.flow_edges.empty()) {
    features.insert(Feature::BlockDiagramPrimitives);
  }
  if (!module.style_rules.empty()) features.insert(Feature::InlineStyle);
  for (const BlockInstance& block : module.block_instances) {
    if (!block.style.empty()) features.insert(Feature::InlineStyle);
  }
  for (const FlowNodeInstance& node : module.flow_nodes) {
    if (!node.style.empty()) features.insert(Feature::InlineStyle);
  }
  if (!module.plots.empty()) features.insert(Feature::PlotBlock);
  if (!module.figures.empty()) features.insert(Feature::FigureBlock);
  // Each figure's shape adds its own feature: parametric, or pattern and mirror, which share one.
  for (const FigureDef& figure : module.figures) add_figure_features(figure, features);
  if (!module.calc_vars.empty() || !module.calc_formulas.empty()) features.insert(Feature::CalcBlock);
}

}  // namespace

VersionHeader check_version_header(std::string_view text) {
  VersionHeader header;
  std::uint64_t offset = 0;
  std::uint32_t line_number = 1;
  while (offset < text.size()) {
    const std::size_t newline = text.find('\n', offset);
    // line_end includes the newline, so offset moves past it; a last line without a newline ends
    // at the text's size.
    const std::size_t line_end = newline == std::string_view::npos ? text.size() : newline + 1;
    std::string_view content = text.substr(offset, line_end - offset);
    while (!content.empty() && (content.back() == '\n' || content.back() == '\r')) content.remove_suffix(1);

    // Leading Unicode white space is ignored, so an indented line is judged by its first visible
    // character, and a line that is blank after trimming is skipped.
    const std::string_view stripped = trim_start_unicode(content);
    if (!stripped.empty()) {
      // The first non-blank line not starting with '#' ends the search: the header is missing and
      // is reported at that line's offset.
      if (stripped.front() != '#') {
        header.finding = missing_header(offset, line_number);
        return header;
      }
      // A '#' line that is not a header is passed over, so ordinary comments may come before the
      // header.
      if (const std::optional<std::string_view> value = version_header_value(stripped)) {
        // The column is 1 plus the bytes of leading white space: two spaces before '#' give column
        // 3. The span covers the line without its line ending.
        const auto blanks = static_cast<std::uint32_t>(stripped.data() - content.data());
        header.span = Span{offset, offset + content.size(), line_number, 1 + blanks};
        read_declared_version(trim_unicode(*value), header);
        return header;
      }
    }
    offset = line_end;
    ++line_number;
  }
  // Reached only when the text has no code line and no header, so the finding sits at the start of
  // the text.
  header.finding = missing_header(0, 1);
  return header;
}

FeatureSet detect_features(const AstFile& file) {
  FeatureSet features;
  if (!file.modules.empty()) features.insert(Feature::ModuleSyntax);
  if (!file.parts.empty()) features.insert(Feature::PartDefinition);
  if (!file.uses.empty()) features.insert(Feature::UseStatement);
  if (file.library) features.insert(Feature::LibraryMetadata);
  if (!file.bundles.empty()) features.insert(Feature::BundlePort);
  // One part with units is enough to mark multi-unit ICs.
  for (const PartDef& part : file.parts) {
    if (!part.units.empty()) {
      features.insert(Feature::MultiUnitIc);
      break;
    }
  }
  std::unordered_set<std::string_view> module_names;
  module_names.reserve(file.modules.size());
  for (const ModuleDef& module : file.modules) module_names.insert(module.name);
  for (const ModuleDef& module : file.modules) add_module_features(module, module_names, features);
  return features;
}

std::optional<SourceDiagnostic> check_features(Version declared, Span header_span, const FeatureSet& features) {
  // An empty set requires nothing, so there is no warning.
  if (features.empty()) return std::nullopt;
  const Version required = required_version(features);
  // A declared version equal to or newer than the required one passes.
  if (!(declared < required)) return std::nullopt;

  // Only features introduced in the required version itself are listed, in name order, each as
  // "name (introduced in version)" and joined by ", ".
  std::vector<Feature> newest = feature_of_version(features, required);
  std::stable_sort(newest.begin(), newest.end(), compare_feature_names);
  std::string listed;
  for (const Feature feature : newest) {
    if (!listed.empty()) listed += ", ";
    listed += feature_name(feature);
    listed += " (introduced in ";
    listed += format_version(feature_introduced_in(feature));
    listed += ')';
  }
  const std::string required_text = format_version(required);
  return SourceDiagnostic{"file declares `# vorn-version: " + format_version(declared) +
                              "` but uses features that require " + required_text + " or later: " + listed +
                              ". Run `vorn migrate <file> --target-version " + required_text +
                              "` to bump the header, or remove the unsupported features.",
                          std::string("E_VERSION_003"), header_span, severity_warning, FindingKind::Other};
}

}  // namespace vorn
