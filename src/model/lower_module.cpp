#include "model/lower_module.hpp"

namespace vorn {

std::pair<IrModule, std::vector<SourceDiagnostic>> lower_module(const ModuleDef& module, std::string_view /*source*/,
                                                                const std::set<std::string>& /*bundle_names*/,
                                                                const std::vector<IrPart>& /*parts*/) {
  IrModule lowered;
  lowered.name = module.name;
  return {std::move(lowered), {}};
}

}  // namespace vorn
