/*
 * Turns parameter declarations into typed parameters. Each type keyword is matched against a fixed
 * table, and each default is evaluated with an empty parameter scope. Type and default failures
 * are appended to the caller's diagnostics list instead of stopping the walk, so one bad parameter
 * leaves the others lowered.
 */
#include "model/lower_params.hpp"

#include <array>
#include <string>
#include <utility>

#include "model/eval_typed_value.hpp"
#include "syntax/span.hpp"

namespace vorn {

std::variant<ParamType, SourceDiagnostic> parse_param_type(std::string_view keyword, Span span) {
  static constexpr std::array<std::pair<std::string_view, ParamType>, 12> kTypes{{
      {"Ohm", ParamType::Ohm},
      {"Farad", ParamType::Farad},
      {"Henry", ParamType::Henry},
      {"Hertz", ParamType::Hertz},
      {"Volt", ParamType::Volt},
      {"Ampere", ParamType::Ampere},
      {"Watt", ParamType::Watt},
      {"Float", ParamType::Float},
      {"Percent", ParamType::Percent},
      {"Length", ParamType::Length},
      {"Integer", ParamType::Integer},
      {"String", ParamType::String},
  }};
  // Linear scan over twelve entries. Matching is case-sensitive, so "ohm" does not match Ohm and
  // gives E102.
  for (const auto& [name, type] : kTypes) {
    if (keyword == name) return type;
  }
  return diagnostic_error_owned("unknown parameter type: " + std::string(keyword), span, "E102");
}

std::vector<IrParam> lower_params(const std::vector<ParamDef>& params, std::vector<SourceDiagnostic>& diagnostics) {
  // Defaults see no parameter at all, not even an earlier sibling.
  static const ParamValues kNoValues;
  std::vector<IrParam> lowered;
  lowered.reserve(params.size());
  for (const ParamDef& param : params) {
    auto type = parse_param_type(param.type_name, param.span);
    if (auto* error = std::get_if<SourceDiagnostic>(&type)) {
      diagnostics.push_back(std::move(*error));
      // The parameter is skipped entirely, so every later parameter sits one place earlier in the
      // result than in the declaration.
      continue;
    }
    IrParam ir{param.name, std::nullopt, std::get<ParamType>(type)};
    if (param.default_) {
      // The scope is the empty kNoValues, so nothing a default names can resolve to a sibling's
      // value here.
      auto value = eval_typed_value(*param.default_, kNoValues);
      if (auto* error = std::get_if<SourceDiagnostic>(&value)) {
        diagnostics.push_back(std::move(*error));
      } else {
        ir.default_ = NamedValue{param.name, std::move(std::get<TypedValue>(value))};
      }
    }
    lowered.push_back(std::move(ir));
  }
  return lowered;
}

}  // namespace vorn
