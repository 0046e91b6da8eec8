/*
 * Reads a project file in two stages. The grammar parses the whole text, then parse_project_file
 * walks each project_file, project_block and project_field node and hands each field to a Reader.
 * The Reader dispatches on the field's first child and writes into a ProjectConfig that starts
 * from its defaults. Fields are applied in document order, so a later field overrides an earlier
 * one. Most unreadable values keep the previous setting silently. A library without a path, a bad
 * grid pitch and an unknown routing mode add warnings instead. finish moves the results out, so a
 * Reader serves one reading.
 */
#include "workspace/project_file.hpp"

#include <utility>

#include "grammar/grammar.hpp"
#include "syntax/span.hpp"
#include "text/numbers.hpp"
#include "text/quote.hpp"

namespace vorn {

namespace {

// Gives millimetres. An "mm" suffix is read as written, an "m" suffix is scaled by 1000, and a
// bare number counts as millimetres. For example, "0.1m" gives 100, while "2.54mm" and "2.54" give
// 2.54. The "mm" test must come first, because every "mm" text also ends in "m".
std::optional<double> parse_pitch(std::string_view text) {
  if (text.ends_with("mm")) return parse_f64(text.substr(0, text.size() - 2));
  if (text.ends_with("m")) {
    if (auto metres = parse_f64(text.substr(0, text.size() - 1))) return *metres * 1000.0;
    return std::nullopt;
  }
  return parse_f64(text);
}

// The key and value nodes of a field: its first and second children.
struct KeyValue {
  std::string_view key;
  std::string_view value;
};

// Gives nothing when the field has fewer than two children; any children after the second are
// ignored. The returned texts are views into the parsed text, so they live only as long as it
// does.
std::optional<KeyValue> key_value(const ParseNode& field) {
  auto children = field.children();
  auto it = children.begin();
  if (it == children.end()) return std::nullopt;
  std::string_view key = (*it).text();
  ++it;
  if (it == children.end()) return std::nullopt;
  return KeyValue{key, (*it).text()};
}

class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  // Only the first child of a project field is looked at. Its rule picks the block reader, and a
  // field with no children contributes nothing.
  void read_project_field(const ParseNode& field) {
    auto children = field.children();
    if (children.empty()) return;
    ParseNode child = *children.begin();
    switch (child.rule()) {
      case Rule::simple_field:
        read_top_level_key(child);
        break;
      case Rule::libraries_block:
        read_libraries(child);
        break;
      case Rule::defaults_block:
        read_defaults(child);
        break;
      case Rule::grid_block:
        read_grid(child);
        break;
      case Rule::routing_block:
        read_routing(child);
        break;
      case Rule::drc_block:
        read_drc(child);
        break;
      default:
        break;  // the style block and anything else carry nothing the reader uses
    }
  }

  // Rvalue-qualified so it is called on a moved reader. The config and warnings are moved out, and
  // the reader must not be used afterwards.
  ProjectFileRead finish() && { return {std::move(config_), std::move(warnings_)}; }

 private:
  void warn(const ParseNode& node, std::string message, const char* code) {
    // Warnings are rare, so the line index is built only for the first one.
    if (!lines_) lines_ = LineIndex::build(text_);
    // Every reader warning has severity_warning and kind Other. Its span covers the offending
    // node, measured through the lazily built line index.
    warnings_.push_back(SourceDiagnostic{std::move(message), std::string(code),
                                         span_of(node, *lines_), severity_warning, FindingKind::Other});
  }

  void read_top_level_key(const ParseNode& field) {
    auto kv = key_value(field);
    if (!kv) return;
    if (kv->key == "name") {
      config_.name = std::string(unquote_once(kv->value));
    } else if (kv->key == "version") {
      config_.version = std::string(unquote_once(kv->value));
    } else if (kv->key == "stdlib_version") {
      config_.stdlib_version = std::string(unquote_once(kv->value));
    } else if (kv->key == "use_embedded_stdlib") {
      // A value other than exactly "true" or "false" keeps the previous setting. By contrast, grid
      // `visible` and the DRC flags compare the raw value and become false on anything but "true".
      std::string value = std::string(unquote_once(kv->value));
      if (value == "true") config_.use_embedded_stdlib = true;
      if (value == "false") config_.use_embedded_stdlib = false;
    }
  }

  void read_libraries(const ParseNode& block) {
    // A library entry's first child is its name. Later simple_field children are scanned for
    // `path`, and when `path` appears more than once the last one wins. An entry with no path is
    // dropped with warning W_LIB_001.
    for (ParseNode entry : block.children()) {
      if (entry.rule() != Rule::library_entry) continue;
      auto children = entry.children();
      if (children.empty()) continue;
      auto it = children.begin();
      std::string_view name = (*it).text();
      std::optional<std::string> path;
      for (++it; it != children.end(); ++it) {
        ParseNode field = *it;
        if (field.rule() != Rule::simple_field) continue;
        auto kv = key_value(field);
        if (kv && kv->key == "path") path = std::string(unquote_once(kv->value));
      }
      if (path) {
        config_.libraries.push_back(LibraryEntry{std::string(name), std::move(*path)});
      } else {
        warn(entry, "library '" + std::string(name) + "' has no `path` field; entry ignored",
             "W_LIB_001");
      }
    }
  }

  void read_defaults(const ParseNode& block) {
    for (ParseNode field : block.children()) {
      if (field.rule() != Rule::simple_field) continue;
      auto kv = key_value(field);
      if (!kv) continue;
      if (kv->key == "footprint") {
        config_.defaults.footprint = std::string(unquote_once(kv->value));
      } else if (kv->key == "tolerance") {
        // A tolerance that parse_u32 rejects leaves the earlier value (empty by default) and adds
        // no warning.
        if (auto tolerance = parse_u32(kv->value)) config_.defaults.tolerance = tolerance;
      }
    }
  }

  void read_grid(const ParseNode& block) {
    for (ParseNode field : block.children()) {
      if (field.rule() != Rule::simple_field) continue;
      auto kv = key_value(field);
      if (!kv) continue;
      if (kv->key == "pitch") {
        // An unreadable pitch keeps the earlier pitch (2.54 by default) and adds warning W001 on
        // the field.
        if (auto pitch = parse_pitch(kv->value)) {
          config_.grid.pitch = *pitch;
        } else {
          warn(field, "invalid grid pitch value: " + std::string(kv->value), "W001");
        }
      } else if (kv->key == "subdivisions") {
        if (auto value = parse_u32(kv->value)) config_.grid.subdivisions = *value;
      } else if (kv->key == "visible") {
        // The raw value is compared without unquoting, so only an unquoted "true" turns the grid
        // on and everything else, including "\"true\"", turns it off.
        config_.grid.visible = kv->value == "true";
      }
    }
  }

  void read_routing(const ParseNode& block) {
    RoutingSettings& routing = config_.routing;
    for (ParseNode field : block.children()) {
      if (field.rule() != Rule::routing_field) continue;
      auto kv = key_value(field);
      if (!kv) continue;
      std::string_view key = kv->key;
      std::string_view value = kv->value;
      if (key == "mode") {
        if (value == "auto") {
          routing.mode = RoutingMode::Auto;
        } else if (value == "wire_only") {
          routing.mode = RoutingMode::WireOnly;
        } else if (value == "label_only") {
          routing.mode = RoutingMode::LabelOnly;
        } else {
          // An unknown mode warns W002 and also resets the mode to Auto, undoing any earlier valid
          // `mode` field.
          warn(field, "unknown routing mode: " + std::string(value), "W002");
          routing.mode = RoutingMode::Auto;
        }
      } else if (key == "max_crossings") {
        // The numeric routing keys silently keep their previous values when the text does not
        // parse.
        if (auto n = parse_u32(value)) routing.max_crossings = *n;
      } else if (key == "max_distance") {
        if (auto n = parse_u32(value)) routing.max_distance = *n;
      } else if (key == "bus_min_width") {
        if (auto n = parse_u32(value)) routing.bus_min_width = *n;
      } else if (key == "quality_threshold") {
        if (auto x = parse_f64(value)) routing.quality_threshold = *x;
      } else if (key == "power_nets") {
        // Text that is not a known style becomes NetStyle::Other, with no warning.
        routing.power_nets = parse_net_style(value);
      } else if (key == "gnd_nets") {
        routing.gnd_nets = parse_net_style(value);
      } else if (key == "bus_auto_detect") {
        routing.bus_auto_detect = value == "true";
      }
    }
  }

  void read_drc(const ParseNode& block) {
    DrcOptions& drc = config_.drc;
    for (ParseNode field : block.children()) {
      if (field.rule() != Rule::drc_field) continue;
      auto kv = key_value(field);
      if (!kv) continue;
      // For every DRC key, only the exact value "true" enables the check; any other value disables
      // it. Unknown keys are skipped.
      bool on = kv->value == "true";
      if (kv->key == "check_unconnected") {
        drc.check_unconnected = on;
      } else if (kv->key == "check_power") {
        drc.check_power = on;
      } else if (kv->key == "check_type_mismatch") {
        drc.check_type_mismatch = on;
      } else if (kv->key == "check_naming") {
        drc.check_naming = on;
      } else if (kv->key == "check_params") {
        drc.check_params = on;
      }
    }
  }

  // The reader keeps only a view of the text, which must outlive it. Both the line index and the
  // warnings refer to positions in that text.
  std::string_view text_;
  std::optional<LineIndex> lines_;
  ProjectConfig config_;
  std::vector<SourceDiagnostic> warnings_;
};

}  // namespace

// The comparison is exact and case-sensitive, so "Wire" becomes Other.
NetStyle parse_net_style(std::string_view text) {
  if (text == "wire") return NetStyle::Wire;
  if (text == "label") return NetStyle::Label;
  if (text == "bus") return NetStyle::Bus;
  return NetStyle::Other;
}

std::variant<ProjectFileRead, std::vector<SourceDiagnostic>> parse_project_file(std::string_view text) {
  auto parsed = GrammarParser::parse(Rule::project_file, text);
  if (auto* error = std::get_if<SyntaxError>(&parsed)) {
    std::vector<SourceDiagnostic> errors;
    std::string message = "project file parse error: " + format_syntax_error(*error);
    errors.push_back(
        diagnostic_error_owned(std::move(message), Span{0, text.size(), 1, 1}, "E001"));
    return errors;
  }
  const ParseTree& tree = std::get<ParseTree>(parsed);
  Reader reader(text);
  // Only project_block children of project_file nodes are read. Any other top node or block is
  // skipped without a warning.
  for (ParseNode top : top_nodes(tree)) {
    if (top.rule() != Rule::project_file) continue;
    for (ParseNode block : top.children()) {
      if (block.rule() != Rule::project_block) continue;
      for (ParseNode field : block.children()) {
        if (field.rule() == Rule::project_field) reader.read_project_field(field);
      }
    }
  }
  return std::move(reader).finish();
}

}  // namespace vorn
