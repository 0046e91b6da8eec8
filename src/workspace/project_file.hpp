// The project file (".vproj") reader.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "model/drc_options.hpp"
#include "syntax/diagnostic.hpp"

namespace vorn {

enum class RoutingMode : std::uint8_t { Auto = 0, WireOnly = 1, LabelOnly = 2 };

// 0 stands for any text other than "wire", "label" and "bus".
enum class NetStyle : std::uint8_t { Other = 0, Wire = 1, Label = 2, Bus = 3 };

struct LibraryEntry {
  std::string name;  // as written
  std::string path;  // one pair of quotes removed; neither expanded nor made absolute
};

struct DefaultSettings {
  std::optional<std::string> footprint;
  std::optional<std::uint32_t> tolerance;
};

struct GridSettings {
  double pitch = 2.54;  // millimetres
  std::uint32_t subdivisions = 2;
  bool visible = true;
};

struct RoutingSettings {
  RoutingMode mode = RoutingMode::Auto;
  std::uint32_t max_crossings = 2;
  std::uint32_t max_distance = 15;
  double quality_threshold = 0.3;
  NetStyle power_nets = NetStyle::Label;
  NetStyle gnd_nets = NetStyle::Label;
  bool bus_auto_detect = true;
  std::uint32_t bus_min_width = 3;
};

struct ProjectConfig {
  std::string name;
  std::optional<std::string> version;
  std::optional<std::string> stdlib_version;
  DefaultSettings defaults;
  std::vector<LibraryEntry> libraries;
  GridSettings grid;
  RoutingSettings routing;
  DrcOptions drc;
  bool use_embedded_stdlib = true;
};

// A project file that matched the grammar: its settings and the warnings found while reading it.
struct ProjectFileRead {
  ProjectConfig config;
  std::vector<SourceDiagnostic> warnings;
};

// Reads a project file's text. A text that does not match the grammar gives no configuration, only
// a list holding the one error "E001" over the whole text.
std::variant<ProjectFileRead, std::vector<SourceDiagnostic>> parse_project_file(std::string_view text);

NetStyle parse_net_style(std::string_view text);

}  // namespace vorn
