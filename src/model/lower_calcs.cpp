#include "model/lower_calcs.hpp"

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <variant>

#include "model/eval_typed_value.hpp"
#include "model/lower_params.hpp"
#include "model/math.hpp"
#include "model/placement.hpp"
#include "syntax/span.hpp"
#include "text/numbers.hpp"
#include "text/quote.hpp"

namespace vorn {
namespace {

using NameSet = std::unordered_set<std::string_view>;

bool fits_type(const TypedValue& value, ParamType type) {
  const bool is_int = std::holds_alternative<TypedValue::Int>(value.value);
  const bool is_float = std::holds_alternative<TypedValue::Float>(value.value);
  switch (type) {
    case ParamType::Float:
      return is_float || is_int;
    case ParamType::Integer:
      return is_int;
    case ParamType::String:
      return std::holds_alternative<TypedValue::String>(value.value);
    default:  // the physical types, Percent and Length
      return is_int || is_float || std::holds_alternative<TypedValue::Quantity>(value.value);
  }
}

// The settings variables and formulas share: where and how the entry shows.
template <typename Ir, typename Def>
void lower_display(const Def& entry, Ir& ir) {
  ir.placement = lower_placement(entry.placement, Rotation::Absent, MirrorMode::Absent);
  ir.visible = entry.visible.value_or(true);
  ir.lock = parse_lock_level(entry.lock);
  ir.style = build_calc_style(entry.style);
  ir.span = entry.span;
}

// The variable, or nothing when its id is taken ("E_CALC_001") or its default does not evaluate.
std::optional<IrCalcVar> lower_calc_var(const CalcVarDef& var, NameSet& ids,
                                        std::vector<SourceDiagnostic>& diagnostics) {
  if (!ids.insert(var.id).second) {
    diagnostics.push_back(
        diagnostic_error_owned("duplicate calc entry id `" + var.id + "`", var.span, "E_CALC_001"));
    return std::nullopt;
  }
  // No parameters are in scope: a name in a default is undefined.
  auto evaluated = eval_typed_value(var.default_, ParamValues{});
  if (auto* finding = std::get_if<SourceDiagnostic>(&evaluated)) {
    diagnostics.push_back(std::move(*finding));
    return std::nullopt;
  }

  IrCalcVar ir;
  ir.id = var.id;
  ir.default_ = std::move(std::get<TypedValue>(evaluated));
  if (var.value_type) {
    auto type = parse_param_type(*var.value_type, var.span);
    if (auto* finding = std::get_if<SourceDiagnostic>(&type)) {
      diagnostics.push_back(std::move(*finding));
    } else {
      const ParamType declared = std::get<ParamType>(type);
      ir.value_type = static_cast<std::uint8_t>(declared);
      if (!fits_type(ir.default_, declared)) {
        SourceDiagnostic warning = diagnostic_error_owned("default value for calc var `" + var.id +
                                                              "` does not match declared type `" +
                                                              std::string(param_type_name(declared)) + "`",
                                                          var.span, "E_CALC_004");
        warning.severity = severity_warning;
        diagnostics.push_back(std::move(warning));
      }
    }
  }
  ir.label_pos = parse_label_pos(var.label_pos);
  lower_display(var, ir);
  return ir;
}

// The names an instance.parameter reference may use: each instance's own assignments and the
// parameters of the part of its type in this file. A later instance or part of the same name
// replaces an earlier one. Built on the first reference and only for what is referenced, so a
// module without such references costs nothing.
class InstanceParams {
 public:
  InstanceParams(const std::vector<IrInstance>& instances, const std::vector<IrPart>& parts)
      : instances_(instances), parts_(parts) {}

  bool knows(std::string_view object, std::string_view field) {
    if (!indexed_) index();
    auto instance = instances_by_name_.find(object);
    if (instance == instances_by_name_.end()) return false;
    if (own_names(instance->second).contains(field)) return true;
    const NameSet* part_names = part_params(instance->second.instance->type_name);
    return part_names != nullptr && part_names->contains(field);
  }

 private:
  struct Instance {
    const IrInstance* instance = nullptr;
    std::optional<NameSet> names;  // its own assignments, once asked for
  };

  void index() {
    for (const IrPart& part : parts_) parts_by_name_[part.name] = &part;
    for (const IrInstance& instance : instances_) instances_by_name_[instance.name] = Instance{&instance, {}};
    indexed_ = true;
  }

  const NameSet& own_names(Instance& entry) {
    if (!entry.names) {
      entry.names.emplace();
      for (const NamedValue& param : entry.instance->params) entry.names->insert(param.name);
    }
    return *entry.names;
  }

  const NameSet* part_params(std::string_view type_name) {
    auto part = parts_by_name_.find(type_name);
    if (part == parts_by_name_.end()) return nullptr;
    auto [names, added] = part_names_.try_emplace(type_name);
    if (added) {
      for (const IrParam& param : part->second->params) names->second.insert(param.name);
    }
    return &names->second;
  }

  const std::vector<IrInstance>& instances_;
  const std::vector<IrPart>& parts_;
  bool indexed_ = false;
  std::unordered_map<std::string_view, const IrPart*> parts_by_name_;
  std::unordered_map<std::string_view, Instance> instances_by_name_;
  std::unordered_map<std::string_view, NameSet> part_names_;
};

// The plain names and the instance.parameter pairs of a formula, each once, in written order.
struct FormulaRefs {
  std::vector<std::string_view> names;
  std::vector<std::pair<std::string_view, std::string_view>> qualified;
};

FormulaRefs formula_refs(const MathExpr& tree) {
  FormulaRefs refs;
  NameSet seen_names;
  std::unordered_set<std::string> seen_pairs;  // "object.field"; an identifier holds no '.'
  walk_math_expr(tree, [&](const MathExpr& node) {
    if (const auto* v = std::get_if<MathExpr::Variable>(&node.value)) {
      if (seen_names.insert(v->name).second) refs.names.push_back(v->name);
    } else if (const auto* q = std::get_if<MathExpr::Qualified>(&node.value)) {
      if (seen_pairs.insert(q->object + "." + q->field).second) refs.qualified.emplace_back(q->object, q->field);
    }
  });
  return refs;
}

// A formula that parsed, kept for the cycle check.
struct CheckedFormula {
  std::size_t entry;                           // index among the formula entries
  std::vector<std::string_view> formula_deps;  // names used that are formula ids
};

// Kahn's topological sort over the formulas that parsed: every formula that no unprocessed formula
// depends on is taken away in turn; what remains lies on a cycle or is used from one. Linear in
// formulas plus references. Returns the entry index of the first remaining formula, if any.
std::optional<std::size_t> first_formula_in_cycle(const std::vector<CheckedFormula>& checked,
                                                  const std::vector<CalcFormulaDef>& formulas) {
  std::unordered_map<std::string_view, std::size_t> node_of;  // formula id -> index in `checked`
  for (std::size_t i = 0; i < checked.size(); ++i) node_of.emplace(formulas[checked[i].entry].id, i);

  std::vector<std::vector<std::size_t>> edges(checked.size());
  std::vector<std::size_t> in_degree(checked.size(), 0);
  for (std::size_t i = 0; i < checked.size(); ++i) {
    for (std::string_view dep : checked[i].formula_deps) {
      auto target = node_of.find(dep);
      if (target == node_of.end()) continue;
      edges[i].push_back(target->second);
      ++in_degree[target->second];
    }
  }

  std::vector<std::size_t> stack;
  for (std::size_t i = 0; i < checked.size(); ++i) {
    if (in_degree[i] == 0) stack.push_back(i);
  }
  std::size_t processed = 0;
  while (!stack.empty()) {
    const std::size_t node = stack.back();
    stack.pop_back();
    ++processed;
    for (std::size_t target : edges[node]) {
      if (in_degree[target] > 0 && --in_degree[target] == 0) stack.push_back(target);
    }
  }
  if (processed == checked.size()) return std::nullopt;
  for (std::size_t i = 0; i < checked.size(); ++i) {
    if (in_degree[i] > 0) return checked[i].entry;  // `checked` is in source order
  }
  return std::nullopt;
}

IrCalcFormula to_ir(const CalcFormulaDef& formula) {
  IrCalcFormula ir;
  ir.id = formula.id;
  ir.formula = formula.formula;
  ir.display = formula.display;
  lower_display(formula, ir);
  return ir;
}

}  // namespace

LabelPos parse_label_pos(const std::optional<std::string>& text) {
  if (!text) return LabelPos::None;
  if (*text == "above") return LabelPos::Above;
  if (*text == "below") return LabelPos::Below;
  if (*text == "left") return LabelPos::Left;
  if (*text == "right") return LabelPos::Right;
  return LabelPos::None;
}

std::optional<CalcStyle> build_calc_style(const std::vector<InlineStyleDecl>& declarations) {
  if (declarations.empty()) return std::nullopt;
  CalcStyle style;
  for (const InlineStyleDecl& d : declarations) {
    const std::string_view value = strip_quotes(d.value);
    if (d.name == "font_size") {
      // Read as written: no unit is removed, and a size that does not read leaves the earlier one.
      if (std::optional<double> size = parse_f64(value)) style.font_size = size;
    } else if (d.name == "font_weight") {
      style.font_weight = std::string(value);
    } else if (d.name == "fill") {
      style.fill = std::string(value);
    } else if (d.name == "background") {
      style.background = std::string(value);
    } else if (d.name == "text_align") {
      style.text_align = std::string(value);
    } else if (d.name == "label_pos") {
      style.label_pos = parse_label_pos(std::string(value));
    }
  }
  return style;
}

std::string_view param_type_name(ParamType type) {
  switch (type) {
    case ParamType::Ohm:
      return "Ohm";
    case ParamType::Farad:
      return "Farad";
    case ParamType::Henry:
      return "Henry";
    case ParamType::Hertz:
      return "Hertz";
    case ParamType::Volt:
      return "Volt";
    case ParamType::Ampere:
      return "Ampere";
    case ParamType::Watt:
      return "Watt";
    case ParamType::Float:
      return "Float";
    case ParamType::Percent:
      return "Percent";
    case ParamType::Length:
      return "Length";
    case ParamType::Integer:
      return "Integer";
    case ParamType::String:
      return "Text";
  }
  return "Text";
}

std::pair<std::vector<IrCalcVar>, std::vector<IrCalcFormula>> lower_calcs(
    const std::vector<CalcVarDef>& vars, const std::vector<CalcFormulaDef>& formulas,
    const std::vector<IrInstance>& instances, const std::vector<IrPart>& parts,
    std::vector<SourceDiagnostic>& diagnostics) {
  std::pair<std::vector<IrCalcVar>, std::vector<IrCalcFormula>> lowered;
  auto& [calc_vars, calc_formulas] = lowered;
  if (vars.empty() && formulas.empty()) return lowered;

  NameSet ids;  // shared by variables and formulas, variables first
  for (const CalcVarDef& var : vars) {
    if (std::optional<IrCalcVar> ir = lower_calc_var(var, ids, diagnostics)) calc_vars.push_back(std::move(*ir));
  }
  if (formulas.empty()) return lowered;

  NameSet var_ids;
  for (const IrCalcVar& var : calc_vars) var_ids.insert(var.id);
  NameSet formula_ids;  // of every formula, valid or not
  for (const CalcFormulaDef& formula : formulas) {
    if (!formula.id.empty()) formula_ids.insert(formula.id);
  }
  InstanceParams instance_params(instances, parts);

  std::vector<CheckedFormula> checked;
  for (std::size_t entry = 0; entry < formulas.size(); ++entry) {
    const CalcFormulaDef& formula = formulas[entry];
    if (!ids.insert(formula.id).second) {
      diagnostics.push_back(
          diagnostic_error_owned("duplicate calc entry id `" + formula.id + "`", formula.span, "E_CALC_001"));
      continue;
    }
    auto parsed = parse_math(formula.formula);
    if (const auto* error = std::get_if<MathError>(&parsed)) {
      diagnostics.push_back(diagnostic_error_owned(
          "invalid formula `" + formula.id + "`: " + format_math_error(*error), formula.span, "E_CALC_005"));
      continue;
    }
    const FormulaRefs refs = formula_refs(std::get<MathExpr>(parsed));

    CheckedFormula node{entry, {}};
    for (std::string_view name : refs.names) {
      if (auto id = formula_ids.find(name); id != formula_ids.end()) {
        node.formula_deps.push_back(*id);  // a view into the entries, which outlive the tree
      } else if (!var_ids.contains(name)) {
        diagnostics.push_back(diagnostic_error_owned("formula `" + formula.id + "` references undefined variable `" +
                                                         std::string(name) + "`",
                                                     formula.span, "E_CALC_002"));
      }
    }
    for (const auto& [object, field] : refs.qualified) {
      if (!instance_params.knows(object, field)) {
        diagnostics.push_back(diagnostic_error_owned("formula `" + formula.id + "` references unknown parameter `" +
                                                         std::string(object) + "." + std::string(field) + "`",
                                                     formula.span, "E_CALC_006"));
      }
    }
    checked.push_back(std::move(node));
  }

  // One finding per module, however many cycles there are.
  if (std::optional<std::size_t> entry = first_formula_in_cycle(checked, formulas)) {
    const CalcFormulaDef& formula = formulas[*entry];
    diagnostics.push_back(diagnostic_error_owned(
        "circular dependency detected in calc formulas (involves `" + formula.id + "`)", formula.span, "E_CALC_003"));
  }

  calc_formulas.reserve(formulas.size());
  for (const CalcFormulaDef& formula : formulas) {
    if (!formula.id.empty()) calc_formulas.push_back(to_ir(formula));
  }
  return lowered;
}

}  // namespace vorn
