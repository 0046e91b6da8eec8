// A lowered module. Placeholder holding only the name until module lowering fills in the rest.
#pragma once

#include <string>

namespace vorn {

struct IrModule {
  std::string name;

  bool operator==(const IrModule&) const = default;
};

}  // namespace vorn
