/*
 * Validates the custom symbol definitions of one file and turns the valid ones into CustomSymbol
 * values. check_custom_symbols collects each symbol's findings into one reused list: name clashes
 * with built-in templates, missing pins or drawing, and the pin checks. The pin checks cover
 * duplicate positions (found through PositionIndex within a tolerance), duplicate names, off-grid
 * stub ends and pins outside the drawing box built by BoundsBuilder. A symbol with any
 * error-severity finding is reported and dropped. Otherwise its name is claimed on a first-come
 * basis and the symbol is accepted along with its warnings.
 */
#include "workspace/custom_symbols.hpp"

#include <array>
#include <cstdint>
#include <cmath>
#include <cstddef>
#include <functional>
#include <limits>
#include <numbers>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "workspace/message_number.hpp"

namespace vorn {

namespace {

// Two coordinates closer than this are the same point, and a value this close to an integer is on
// the grid; PositionIndex cells are twice this wide.
constexpr double position_tolerance = 1e-9;
// Sweeps below this are treated as a single point, and an axis angle this close to the start is
// not added again.
constexpr double angle_tolerance = 2.220446049250313e-16;  // 2^-52
// Stub length for a pin that gives none; it is used only for the grid check of the stub endpoint.
constexpr double default_pin_length = 1.0;

// Exact names a custom symbol may not take; is_builtin_template_name turns them into a set once.
constexpr std::array<std::string_view, 104> builtin_templates = {
    "resistor", "resistor_vertical", "capacitor", "capacitor_polarized", "inductor", "fuse",
    "ferrite_bead", "potentiometer", "transformer", "battery", "regulator_3pin", "schottky", "tvs",
    "transistor_npn", "transistor_pnp", "transistor_nmos", "transistor_pmos",
    "transistor_nmos_enh", "transistor_nmos_dep", "transistor_pmos_enh", "transistor_pmos_dep",
    "op_amp", "op_amp_signal", "op_amp_power", "ic", "connector", "crystal", "diode", "led",
    "zener", "power_flag", "power_arrow", "gnd_flag", "gnd_triangle", "gnd_earth",
    "gnd_protective", "__net_label_only", "signal_label_input", "signal_label_output",
    "signal_label_bidir", "signal_label_tristate", "signal_label_passive", "block_rect",
    "block_rounded_rect", "block_circle", "block_hexagon", "block_cloud", "block_parallelogram",
    "actor", "database", "cylinder", "queue", "antenna", "display_monitor", "sensor", "server",
    "storage_disk", "oscillator_block", "signal_generator", "clock_source", "noise_source",
    "flow_start", "flow_end", "flow_process", "flow_decision", "flow_io", "flow_subprocess",
    "flow_connector", "flow_document", "flow_delay", "flow_manual", "voltmeter", "ammeter",
    "ohmmeter", "dmm", "oscilloscope_probe", "test_point", "voltage_source_dc",
    "voltage_source_ac", "current_source_dc", "current_source_ac", "vcvs", "vccs", "ccvs", "cccs",
    "switch_spst", "switch_spdt", "switch_dpdt", "relay_coil", "relay_contact", "photodiode",
    "phototransistor", "optocoupler", "thermistor_ntc", "thermistor_ptc", "thermocouple",
    "motor_dc", "motor_ac", "speaker", "buzzer", "microphone", "antenna_monopole",
    "antenna_dipole", "antenna_loop",
};

struct Vec2 {
  double x;
  double y;
};

// The unit step of a pin's stub, with y growing downwards, since Up is (0, -1).
Vec2 direction_vector(PinDirection direction) {
  switch (direction) {
    case PinDirection::Left: return {-1.0, 0.0};
    case PinDirection::Right: return {1.0, 0.0};
    case PinDirection::Up: return {0.0, -1.0};
    case PinDirection::Down: return {0.0, 1.0};
  }
  // Reached only for a value outside the four enumerators; the zero vector leaves the stub
  // endpoint at the pin itself.
  return {0.0, 0.0};
}

// Within the tolerance of the nearest integer, halves rounding away from zero. NaN and the
// infinities are never on the grid.
bool on_integer_grid(double v) { return std::fabs(v - std::round(v)) < position_tolerance; }

// The comparison is strict, so a difference of exactly the tolerance is not near, and a NaN is
// never near anything.
bool near(double a, double b) { return std::fabs(a - b) < position_tolerance; }

double radians(double degrees) { return degrees * (std::numbers::pi / 180.0); }

// Findings are errors unless a severity is passed, and they always carry FindingKind::Other.
SourceDiagnostic finding(std::string message, const char* code, Span span,
                         std::uint8_t severity = severity_error) {
  return SourceDiagnostic{std::move(message), std::string(code), span, severity, FindingKind::Other};
}

// No escaping is done, so the name R1 becomes 'R1' as it stands.
std::string quoted(std::string_view name) {
  std::string out;
  out.reserve(name.size() + 2);
  out += '\'';
  out += name;
  out += '\'';
  return out;
}

// Earlier pin positions of one symbol, bucketed on a grid twice as wide as the tolerance, so that
// two positions within the tolerance always lie in neighbouring cells and each pin's test looks at
// a few cells instead of every earlier pin. A cell holds the head of a chain through `points_`.
class PositionIndex {
 public:
  explicit PositionIndex(std::size_t expected) {
    cells_.reserve(expected);
    points_.reserve(expected);
  }

  // Checks every stored point in the 3×3 block of cells around (x, y) and answers true on the
  // first one within the tolerance on both axes.
  bool has_near(double x, double y) const {
    // A NaN or infinite difference is never below the tolerance.
    if (!std::isfinite(x) || !std::isfinite(y)) return false;
    // With cells 2e-9 wide, x = 1.0 falls in cell 500000000, and a stored 0.9999999999 falls in
    // cell 499999999, which is still in the block searched.
    const double cx = cell(x), cy = cell(y);
    // Beyond 1e8 the cell is the value itself, so the neighbouring keys only cost lookups and the
    // near test alone decides.
    for (double dx = -1; dx <= 1; ++dx) {
      for (double dy = -1; dy <= 1; ++dy) {
        auto it = cells_.find(Key{cx + dx, cy + dy});
        if (it == cells_.end()) continue;
        // Walks the chain of the cell from its newest point back to its oldest.
        for (std::uint32_t i = it->second; i != none; i = points_[i].next) {
          if (near(points_[i].x, x) && near(points_[i].y, y)) return true;
        }
      }
    }
    return false;
  }

  void add(double x, double y) {
    // Non-finite points are not stored, which matches has_near never reporting them.
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    // try_emplace leaves an existing head in place; the new point links to that head and then
    // becomes the head itself, so each chain is built by prepending.
    auto [it, inserted] = cells_.try_emplace(Key{cell(x), cell(y)}, none);
    points_.push_back({x, y, it->second});
    it->second = static_cast<std::uint32_t>(points_.size() - 1);
  }

 private:
  // Marks the end of a chain and the empty cell created by try_emplace.
  static constexpr std::uint32_t none = UINT32_MAX;
  struct Key {
    double x;
    double y;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const {
      // Mixes both coordinate hashes, so that (a, b) and (b, a) usually hash apart.
      std::size_t h = std::hash<double>{}(k.x);
      return h ^ (std::hash<double>{}(k.y) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2));
    }
  };
  struct Point {
    double x;
    double y;
    // Index of the point added before this one in the same cell, or none.
    std::uint32_t next;
  };
  // Beyond 1e8 neighbouring doubles are further apart than the tolerance, so only equal values are
  // near and the value itself serves as its cell (scaling it could overflow). + 0.0 folds -0.0.
  static double cell(double v) {
    if (std::fabs(v) > 1e8) return v + 0.0;
    // For example, v = 3.5 gives 3.5 × 5e8 = 1.75e9, so it lands in cell 1750000000.
    return std::floor(v * (0.5 / position_tolerance)) + 0.0;
  }

  // Maps each cell to the index of the newest point in it.
  std::unordered_map<Key, std::uint32_t, KeyHash> cells_;
  // Holds every stored point in the order added; the chains link through these indices.
  std::vector<Point> points_;
};

// Checks the pins in file order, so each duplicate is reported on the later pin; three pins at one
// position give two E_SYM_002 findings.
void check_pins(const SymbolDef& symbol, std::vector<SourceDiagnostic>& findings) {
  PositionIndex positions(symbol.pins.size());
  std::unordered_set<std::string_view> names;
  names.reserve(symbol.pins.size());
  for (const SymbolPinDef& pin : symbol.pins) {
    // The test runs before the pin is added, so a pin never matches itself.
    if (positions.has_near(pin.x, pin.y)) {
      findings.push_back(finding("duplicate pin position (" + format_message_number(pin.x) + ", " +
                                     format_message_number(pin.y) + ") in symbol " +
                                     quoted(symbol.name),
                                 "E_SYM_002", pin.span));
    }
    positions.add(pin.x, pin.y);

    // The set holds views into symbol.pins, valid for this loop, and compares names exactly.
    if (!names.insert(pin.name).second) {
      findings.push_back(finding("duplicate pin name " + quoted(pin.name) + " in symbol " +
                                     quoted(symbol.name),
                                 "E_SYM_004", pin.span));
    }

    Vec2 dir = direction_vector(pin.direction);
    // A pin at (2, 0.5) pointing Up with no length ends at (2, -0.5), which is off the grid; a pin
    // at (0.5, 0) pointing Right with length 0.5 ends at (1, 0), which is on it.
    double length = pin.length.value_or(default_pin_length);
    double end_x = pin.x + dir.x * length;
    double end_y = pin.y + dir.y * length;
    if (!on_integer_grid(end_x) || !on_integer_grid(end_y)) {
      findings.push_back(finding(
          "pin " + quoted(pin.name) + " stub endpoint (" + format_message_number(end_x) + ", " +
              format_message_number(end_y) +
              ") is not on integer grid (position + direction \xC3\x97 pin_length)",
          "E_SYM_003", pin.span));
    }
  }
}

// Bounds are inclusive, so a pin on the box edge is inside, and a NaN coordinate fails every
// comparison and is never reported. The finding is only a warning, so it does not block
// acceptance.
void check_bounds(const SymbolDef& symbol, std::vector<SourceDiagnostic>& findings) {
  DrawingBounds box = drawing_bounds(symbol.draw);
  for (const SymbolPinDef& pin : symbol.pins) {
    if (pin.x < box.min_x || pin.x > box.max_x || pin.y < box.min_y || pin.y > box.max_y) {
      findings.push_back(finding("pin " + quoted(pin.name) + " at (" +
                                     format_message_number(pin.x) + ", " +
                                     format_message_number(pin.y) +
                                     ") lies outside the drawing bounding box in symbol " +
                                     quoted(symbol.name),
                                 "W_SYM_001", pin.span, severity_warning));
    }
  }
}

// The pin length stays optional, and show_label defaults to true when the definition leaves it
// out.
CustomSymbol accept(const SymbolDef& symbol) {
  CustomSymbol out{symbol.name, {}, symbol.draw, symbol.label_anchor};
  out.pins.reserve(symbol.pins.size());
  for (const SymbolPinDef& pin : symbol.pins) {
    out.pins.push_back(
        CustomPin{pin.name, pin.x, pin.y, pin.direction, pin.length, pin.show_label.value_or(true)});
  }
  return out;
}

// Starts from an inverted infinite box, so the first finite point sets all four bounds.
class BoundsBuilder {
 public:
  void add(double x, double y) {
    // fmin and fmax ignore a NaN operand.
    min_x_ = std::fmin(min_x_, x);
    max_x_ = std::fmax(max_x_, x);
    min_y_ = std::fmin(min_y_, y);
    max_y_ = std::fmax(max_y_, y);
  }
  void add(const DrawPoint& p) { add(p.x, p.y); }

  // Adds both endpoints, then each axis angle (0, 90, 180, 270 degrees) that the sweep passes
  // over, since those are the only points where a circle reaches an extreme.
  void add_arc(const DrawCommand::Arc& arc) {
    auto point_at = [&](double degrees) {
      double a = radians(degrees);
      add(arc.center.x + arc.radius * std::cos(a), arc.center.y + arc.radius * std::sin(a));
    };
    point_at(arc.start);
    point_at(arc.start + arc.sweep);
    // This only skips the axis scan, because with a reach below the tolerance no d could pass the
    // test at the end anyway.
    if (std::fabs(arc.sweep) < angle_tolerance) return;
    for (double angle : {0.0, 90.0, 180.0, 270.0}) {
      // d is the angular distance from the start to the axis angle in the sweep direction, in [0,
      // 360). For start 350 and sweep 30, angle 0 gives fmod(-350) + 360 = 10 ≤ 30, so it is
      // added; angle 90 gives 100, so it is not.
      double d = arc.sweep > 0 ? std::fmod(angle - arc.start, 360.0)
                               : std::fmod(arc.start - angle, 360.0);
      if (d < 0) d += 360.0;
      double reach = arc.sweep > 0 ? arc.sweep : -arc.sweep;
      // A sweep of 360 or more reaches every axis angle, and an axis angle at the start is skipped
      // because it was already added.
      if (d <= reach && d > angle_tolerance) point_at(angle);
    }
  }

  DrawingBounds result() const {
    // No finite point was added, because the minimum is still +inf and the maximum is still -inf.
    if (min_x_ > max_x_) return {0.0, 0.0, 0.0, 0.0};
    return {min_x_, min_y_, max_x_, max_y_};
  }

 private:
  double min_x_ = std::numeric_limits<double>::infinity();
  double min_y_ = std::numeric_limits<double>::infinity();
  double max_x_ = -std::numeric_limits<double>::infinity();
  double max_y_ = -std::numeric_limits<double>::infinity();
};

}  // namespace

bool is_builtin_template_name(std::string_view name) {
  // The set is built on the first call only; the language makes that initialisation happen once,
  // even across threads.
  static const std::unordered_set<std::string_view> names(builtin_templates.begin(),
                                                          builtin_templates.end());
  return names.contains(name);
}

DrawingBounds drawing_bounds(const std::vector<DrawCommand>& draw) {
  BoundsBuilder box;
  for (const DrawCommand& command : draw) {
    std::visit(
        [&](const auto& c) {
          using T = std::decay_t<decltype(c)>;
          if constexpr (std::is_same_v<T, DrawCommand::Line>) {
            box.add(c.from);
            box.add(c.to);
          } else if constexpr (std::is_same_v<T, DrawCommand::Rect>) {
            box.add(c.origin);
            // Both corners go through min and max, so a negative width or height still gives the
            // right box.
            box.add(c.origin.x + c.width, c.origin.y + c.height);
          } else if constexpr (std::is_same_v<T, DrawCommand::Circle>) {
            box.add(c.center.x - c.radius, c.center.y - c.radius);
            box.add(c.center.x + c.radius, c.center.y + c.radius);
          } else if constexpr (std::is_same_v<T, DrawCommand::Arc>) {
            box.add_arc(c);
          } else if constexpr (std::is_same_v<T, DrawCommand::Polyline> ||
                               std::is_same_v<T, DrawCommand::FilledPolygon>) {
            for (const DrawPoint& p : c.points) box.add(p);
          } else {
            // Any command alternative not handled above fails to compile here until it gets its
            // own branch.
            static_assert(std::is_same_v<T, DrawCommand::Text>);
            // Text counts as a square of side size centred on `at`, so size 4 at (10, 10) spans
            // (8, 8) to (12, 12).
            double half = c.size / 2;
            box.add(c.at.x - half, c.at.y - half);
            box.add(c.at.x + half, c.at.y + half);
          }
        },
        command.command);
  }
  return box.result();
}

CustomSymbolCheck check_custom_symbols(const std::vector<SymbolDef>& symbols) {
  CustomSymbolCheck result;
  // Holds views into `symbols`, valid for this call; a name is claimed only by a symbol that gets
  // accepted.
  std::unordered_set<std::string_view> accepted_names;
  std::vector<SourceDiagnostic> findings;
  for (const SymbolDef& symbol : symbols) {
    // One list is reused for every symbol, which also clears the entries moved out in the previous
    // round.
    findings.clear();
    if (is_builtin_template_name(symbol.name)) {
      findings.push_back(finding("symbol name " + quoted(symbol.name) +
                                     " collides with a built-in template",
                                 "E_SYM_007", symbol.span));
    }
    if (symbol.pins.empty()) {
      findings.push_back(finding("symbol " + quoted(symbol.name) + " has no pins", "E_SYM_006",
                                 symbol.span));
    }
    if (symbol.draw.empty()) {
      findings.push_back(finding("symbol " + quoted(symbol.name) + " has empty draw block",
                                 "E_SYM_005", symbol.span));
    }
    check_pins(symbol, findings);
    // With an empty drawing the box would fall back to (0, 0), and every pin not at the origin
    // would draw a warning.
    if (!symbol.pins.empty() && !symbol.draw.empty()) check_bounds(symbol, findings);

    bool has_error = false;
    // Warnings alone never block acceptance.
    for (const auto& f : findings) has_error = has_error || f.severity == severity_error;
    if (has_error) {
      // Not recorded: a later valid symbol of this name is still accepted.
      for (auto& f : findings) result.diagnostics.push_back(std::move(f));
      continue;
    }
    // Runs only after the error checks, so a rejected symbol never claims a name. A duplicate
    // drops the symbol together with its own warnings, which are never reported.
    if (!accepted_names.insert(symbol.name).second) {
      result.diagnostics.push_back(finding("duplicate custom symbol name " + quoted(symbol.name),
                                           "E_SYM_008", symbol.span));
      continue;
    }
    for (auto& f : findings) result.diagnostics.push_back(std::move(f));
    result.accepted.push_back(accept(symbol));
  }
  return result;
}

}  // namespace vorn
