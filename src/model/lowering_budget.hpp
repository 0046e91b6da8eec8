// What the lowering of one file has generated so far. A few bytes of text can ask for millions of
// endpoints or drawn points; the connection and figure steps count against these totals, shared
// by every module of the file, and refuse a statement or pattern that would pass their limit.
#pragma once

#include <cstdint>

namespace vorn {

struct LoweringBudget {
  std::uint64_t endpoint_nodes = 0;     // nodes in the `from` and `to` lists of all connections
  std::uint64_t generated_figures = 0;  // copies made by patterns and mirrors
  std::uint64_t generated_points = 0;   // what those copies hold (see lower_figures.hpp)
};

}  // namespace vorn
