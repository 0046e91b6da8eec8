/*
 * Turns parsed part and module instances into their lowered form: each assignment is evaluated
 * against the parameter values the caller passes in, and rotation, mirror, lock, placement, unit
 * and pin overrides, no-connect pins, style and drc-ignore codes are carried over. lower_instances
 * builds one DrcIgnoreScanner for the whole list and hands that same scanner to lower_instance for
 * each instance in source order. module_param_values builds the values that lower_instances
 * receives.
 */
#include "model/lower_instances.hpp"

#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "model/eval_typed_value.hpp"
#include "model/inline_style.hpp"
#include "model/placement.hpp"

namespace vorn {
namespace {

// nc_all wins over a pin list, so an instance with both gets All and its listed pins are dropped;
// Absent only when neither is written.
NcSpec nc_of(const InstanceDef& instance) {
  if (instance.nc_all) return NcSpec{NcSpec::All{}};
  if (!instance.nc_pins.empty()) return NcSpec{NcSpec::Pins{instance.nc_pins}};
  return NcSpec{NcSpec::Absent{}};
}

// A heap-held setting as the setting parsers read it; set only on the few instances that write it.
std::optional<std::string> copy_of(const HeapOptional<std::string>& text) {
  // An unset value gives nullopt, which the setting parsers read as not written.
  if (!text) return std::nullopt;
  return *text;
}

}  // namespace

ParamValues module_param_values(const std::vector<IrParam>& params) {
  ParamValues values;
  for (const IrParam& param : params) {
    // Parameters without a default are skipped entirely, and insert_or_assign lets a later
    // parameter of the same name replace an earlier one's value.
    if (param.default_) values.insert_or_assign(param.name, param.default_->value);
  }
  return values;
}

IrInstance lower_instance(const InstanceDef& instance, const ParamValues& values,
                          DrcIgnoreScanner& drc_ignore,
                          std::vector<SourceDiagnostic>& diagnostics) {
  IrInstance lowered;
  for (const InstanceParam& param : instance.params) {
    auto value = eval_typed_value(param.value, values);
    // A failed assignment adds only its finding and the loop goes on, so one instance can add
    // several findings while keeping its good assignments.
    if (auto* finding = std::get_if<SourceDiagnostic>(&value)) {
      diagnostics.push_back(std::move(*finding));
    } else {
      lowered.params.push_back(NamedValue{param.name, std::move(std::get<TypedValue>(value))});
    }
  }
  // Rotation and mirror are set before the placement because lower_placement takes both.
  lowered.rotation = rotation_from_degrees(instance.rot);
  lowered.mirror = parse_mirror_mode(copy_of(instance.mirror));
  lowered.lock = parse_lock_level(copy_of(instance.lock));
  if (instance.placement) {
    lowered.placement = lower_placement(*instance.placement, lowered.rotation, lowered.mirror);
  }
  // Each unit override uses only its own rotation and mirror, not the instance's, and a repeated
  // suffix replaces the earlier override.
  for (const UnitOverride& unit : instance.unit_overrides) {
    IrUnitOverride settings;
    settings.rotation = rotation_from_degrees(unit.rot);
    settings.mirror = parse_mirror_mode(unit.mirror);
    settings.lock = parse_lock_level(unit.lock);
    settings.placement = lower_placement(unit.placement, settings.rotation, settings.mirror);
    lowered.unit_overrides.insert_or_assign(unit.suffix, std::move(settings));
  }
  lowered.nc = nc_of(instance);
  for (const PinOverride& pin : instance.pin_overrides)
    lowered.pin_overrides.insert_or_assign(pin.key, pin.value);
  lowered.name = instance.name;
  lowered.type_name = instance.type_name;
  lowered.span = instance.span;
  lowered.show_pin_labels = instance.show_pin_labels;
  lowered.expand = instance.expand;
  // The one scanner receives each instance's span in source order.
  lowered.drc_ignore = drc_ignore.scan(instance.span);
  lowered.style = collect_inline_style(instance.style.items());
  return lowered;
}

std::vector<IrInstance> lower_instances(const std::vector<InstanceDef>& instances,
                                        const ParamValues& values, std::string_view source,
                                        const std::optional<Span>& module_span,
                                        std::vector<SourceDiagnostic>& diagnostics) {
  DrcIgnoreScanner drc_ignore(source, module_span);
  std::vector<IrInstance> lowered;
  lowered.reserve(instances.size());
  for (const InstanceDef& instance : instances) {
    lowered.push_back(lower_instance(instance, values, drc_ignore, diagnostics));
  }
  return lowered;
}

}  // namespace vorn
