// One lowered module: its interface, its circuit, its diagram elements and its annotations.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/figure.hpp"
#include "model/ir_calc.hpp"
#include "model/ir_diagram.hpp"
#include "model/ir_instance.hpp"
#include "model/ir_net.hpp"
#include "model/ir_note.hpp"
#include "model/ir_plot.hpp"
#include "model/ir_port.hpp"
#include "model/net_node.hpp"
#include "model/stylesheet.hpp"
#include "model/typed_value.hpp"

namespace vorn {

struct IrModule {
  std::string name;
  std::vector<IrPort> ports;
  std::vector<IrParam> params;
  std::vector<IrInstance> instances;
  std::vector<IrConnection> connections;
  std::vector<IrNet> nets;
  std::optional<Stylesheet> style;  // the module's own style rules; its imports stay empty
  std::vector<IrBlock> blocks;
  std::vector<IrFlowNode> flow_nodes;
  std::vector<IrFlowEdge> flow_edges;
  std::vector<IrConnection> bundle_connections;
  std::vector<IrNetTap> net_taps;
  std::vector<IrNote> notes;
  std::vector<IrFigure> figures;
  std::vector<IrPlot> plots;
  std::vector<IrCalcVar> calc_vars;
  std::vector<IrCalcFormula> calc_formulas;
  std::uint8_t stereotype = 3;  // 0 circuit, 1 block diagram, 2 flow chart, 3 none

  bool operator==(const IrModule&) const = default;
};

}  // namespace vorn
