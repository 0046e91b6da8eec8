#include "model/lower_connections.hpp"

#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "syntax/span.hpp"
#include "text/shared_text_pool.hpp"
#include "text/vector_append.hpp"

namespace vorn {
namespace {

std::uint64_t bus_width(const BusEndpoint& bus) {
  const std::uint64_t low = bus.start <= bus.end ? bus.start : bus.end;
  const std::uint64_t high = bus.start <= bus.end ? bus.end : bus.start;
  return high - low + 1;
}

// The k-th index of a range, counting from `start` towards `end`.
std::uint32_t bus_index(const BusEndpoint& bus, std::uint32_t k) {
  return bus.start <= bus.end ? bus.start + k : bus.start - k;
}

// "E202" for a bus endpoint too wide to expand; true when it was reported.
bool report_too_wide(const ConnectionEndpoint& endpoint,
                     std::vector<SourceDiagnostic>& diagnostics) {
  const auto* bus = std::get_if<BusEndpoint>(&endpoint);
  if (bus == nullptr) return false;
  const std::uint64_t width = bus_width(*bus);
  if (width <= max_bus_range_elements) return false;
  diagnostics.push_back(diagnostic_error_owned(
      "bus range too wide: " + std::to_string(width) + " elements (limit 65536)", bus->span,
      "E202"));
  return true;
}

// How many nodes one endpoint stands for.
std::uint64_t endpoint_nodes(const ConnectionEndpoint& endpoint) {
  if (const auto* bulk = std::get_if<BulkEndpoint>(&endpoint)) return bulk->instances.size();
  if (const auto* bus = std::get_if<BusEndpoint>(&endpoint)) return bus_width(*bus);
  return 1;
}

// How many nodes the connections of one accepted pair hold, `from` and `to` counted, by the same
// rules that make them.
std::uint64_t pair_nodes(const ConnectionEndpoint& left, const ConnectionEndpoint& right) {
  if (std::holds_alternative<BusEndpoint>(left) && std::holds_alternative<BusEndpoint>(right)) {
    return 2 * endpoint_nodes(left);
  }
  if (const auto* bulk = std::get_if<BulkEndpoint>(&left)) {
    return bulk->instances.size() * (1 + endpoint_nodes(right));
  }
  if (const auto* bulk = std::get_if<BulkEndpoint>(&right)) {
    return bulk->instances.size() * (endpoint_nodes(left) + 1);
  }
  return endpoint_nodes(left) + endpoint_nodes(right);
}

// How many connections one accepted pair makes, by the same rules that make them.
std::uint64_t pair_connections(const ConnectionEndpoint& left, const ConnectionEndpoint& right) {
  if (const auto* bus = std::get_if<BusEndpoint>(&left);
      bus != nullptr && std::holds_alternative<BusEndpoint>(right)) {
    return bus_width(*bus);
  }
  if (const auto* bulk = std::get_if<BulkEndpoint>(&left)) return bulk->instances.size();
  if (const auto* bulk = std::get_if<BulkEndpoint>(&right)) return bulk->instances.size();
  return 1;
}

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  return b > UINT64_MAX - a ? UINT64_MAX : a + b;
}

struct Statement {
  const Connection& source;
  std::vector<IrConnection>& out;

  void add(NodeList from, NodeList to) {
    out.push_back(
        IrConnection{source.span, std::move(from), std::move(to), source.via, source.is_equality});
  }
};

// Makes the nodes of one module's statements. The nodes of one endpoint share its names, and
// equal long names of different endpoints share the pool's copy.
class NodeMaker {
 public:
  NodeMaker(const std::vector<PortDef>& ports, const std::vector<NetDef>& nets) {
    for (const PortDef& port : ports) ports_.insert(port.name);
    for (const NetDef& net : nets) nets_.insert(net.name);
  }

  SharedText name(std::string_view text) { return names_.make(text); }

  // The nodes one endpoint stands for. A bus range lists its indices from `start` towards `end`,
  // downwards when written from the high index; its width is not limited here.
  std::vector<NetNode> nodes(const ConnectionEndpoint& endpoint) {
    std::vector<NetNode> nodes;
    std::visit(
        [&](const auto& e) {
          using E = std::decay_t<decltype(e)>;
          if constexpr (std::is_same_v<E, InstancePinRef>) {
            nodes.push_back(NetNode{NetNode::InstancePin{name(e.instance), name(e.pin)}});
          } else if constexpr (std::is_same_v<E, ArrayPinRef>) {
            nodes.push_back(
                NetNode{NetNode::InstanceArrayPin{name(e.instance), name(e.pin), e.index}});
          } else if constexpr (std::is_same_v<E, BulkEndpoint>) {
            nodes.reserve(e.instances.size());
            const SharedText pin = name(e.pin);
            for (const std::string& instance : e.instances) {
              nodes.push_back(NetNode{NetNode::InstancePin{name(instance), pin}});
            }
          } else if constexpr (std::is_same_v<E, BusEndpoint>) {
            const std::uint64_t width = bus_width(e);
            nodes.reserve(width);
            const SharedText instance = name(e.instance);
            const SharedText pin = name(e.pin);
            for (std::uint64_t k = 0; k < width; ++k) {
              nodes.push_back(NetNode{NetNode::InstanceArrayPin{
                  instance, pin, bus_index(e, static_cast<std::uint32_t>(k))}});
            }
          } else if (ports_.contains(e.name) || !nets_.contains(e.name)) {
            nodes.push_back(NetNode{NetNode::Port{name(e.name)}});
          } else {
            nodes.push_back(NetNode{NetNode::Net{name(e.name)}});
          }
        },
        endpoint);
    return nodes;
  }

 private:
  DeclaredNames ports_;
  DeclaredNames nets_;
  SharedTextPool names_;
};

// Lowers `statements`; with `spent` (then `statements` itself) each statement is freed once its
// connections are made, and the list at the end.
std::vector<IrConnection> lower(const std::vector<Connection>& statements,
                                const std::vector<PortDef>& ports, const std::vector<NetDef>& nets,
                                LoweringBudget& budget, std::vector<SourceDiagnostic>& diagnostics,
                                std::vector<Connection>* spent) {
  // First the checks of every statement, so that one over the budget makes nothing at all; then
  // the connections of the pairs that passed, their list made at its full size at once.
  struct Pair {
    std::size_t statement;
    std::size_t left;  // the index of its first endpoint
  };
  std::vector<Pair> accepted;
  std::uint64_t connection_count = 0;
  for (std::size_t index = 0; index < statements.size(); ++index) {
    const Connection& connection = statements[index];
    const auto& endpoints = connection.endpoints;
    const std::size_t first_pair = accepted.size();
    std::uint64_t nodes = 0;
    std::uint64_t made = 0;
    for (std::size_t i = 0; i + 1 < endpoints.size(); ++i) {
      const ConnectionEndpoint& left = endpoints[i];
      const ConnectionEndpoint& right = endpoints[i + 1];
      const bool left_wide = report_too_wide(left, diagnostics);
      const bool right_wide = report_too_wide(right, diagnostics);
      if (left_wide || right_wide) continue;
      const auto* left_bus = std::get_if<BusEndpoint>(&left);
      const auto* right_bus = std::get_if<BusEndpoint>(&right);
      if (left_bus != nullptr && right_bus != nullptr) {
        const std::uint64_t width = bus_width(*left_bus);
        const std::uint64_t right_width = bus_width(*right_bus);
        if (width != right_width) {
          diagnostics.push_back(diagnostic_error_owned(
              "bus width mismatch: " + std::to_string(width) + " vs " + std::to_string(right_width),
              left_bus->span, "E201"));
          continue;
        }
      }
      accepted.push_back({index, i});
      nodes = saturating_add(nodes, pair_nodes(left, right));
      made += pair_connections(left, right);
    }
    if (nodes > max_file_endpoint_nodes - budget.endpoint_nodes) {
      // A statement that would fit in an empty file is refused for what the file already has.
      std::string message =
          "connection statement would make " + std::to_string(nodes) + " endpoints";
      if (nodes <= max_file_endpoint_nodes) {
        message += "; the file already has " + std::to_string(budget.endpoint_nodes);
      }
      diagnostics.push_back(
          diagnostic_error_owned(message + " (limit 1000000 per file)", connection.span, "E203"));
      accepted.resize(first_pair);
      continue;
    }
    budget.endpoint_nodes += nodes;
    connection_count += made;
  }

  NodeMaker make(ports, nets);
  std::vector<IrConnection> connections;
  connections.reserve(connection_count);
  for (std::size_t at = 0; at < accepted.size(); ++at) {
    const auto [index, i] = accepted[at];
    const Connection& source = statements[index];
    Statement statement{source, connections};
    const ConnectionEndpoint& left = source.endpoints[i];
    const ConnectionEndpoint& right = source.endpoints[i + 1];
    const auto* left_bus = std::get_if<BusEndpoint>(&left);
    const auto* right_bus = std::get_if<BusEndpoint>(&right);
    if (left_bus != nullptr && right_bus != nullptr) {
      const std::uint64_t width = bus_width(*left_bus);
      const SharedText left_instance = make.name(left_bus->instance);
      const SharedText left_pin = make.name(left_bus->pin);
      const SharedText right_instance = make.name(right_bus->instance);
      const SharedText right_pin = make.name(right_bus->pin);
      for (std::uint32_t k = 0; k < width; ++k) {
        statement.add(NodeList(NetNode{NetNode::InstanceArrayPin{left_instance, left_pin,
                                                                 bus_index(*left_bus, k)}}),
                      NodeList(NetNode{NetNode::InstanceArrayPin{right_instance, right_pin,
                                                                 bus_index(*right_bus, k)}}));
      }
    } else if (std::holds_alternative<BulkEndpoint>(left)) {
      const NodeList to = make.nodes(right);
      for (NetNode& from : make.nodes(left)) statement.add(NodeList(std::move(from)), to);
    } else if (std::holds_alternative<BulkEndpoint>(right)) {
      const NodeList from = make.nodes(left);
      for (NetNode& to : make.nodes(right)) statement.add(from, NodeList(std::move(to)));
    } else {
      statement.add(make.nodes(left), make.nodes(right));
    }
    if (spent != nullptr && (at + 1 == accepted.size() || accepted[at + 1].statement != index)) {
      (*spent)[index] = Connection{};
    }
  }
  if (spent != nullptr) release(*spent);
  return connections;
}

}  // namespace

std::vector<IrConnection> lower_connections(const std::vector<Connection>& statements,
                                            const std::vector<PortDef>& ports,
                                            const std::vector<NetDef>& nets, LoweringBudget& budget,
                                            std::vector<SourceDiagnostic>& diagnostics) {
  return lower(statements, ports, nets, budget, diagnostics, nullptr);
}

std::vector<IrConnection> lower_connections_releasing(std::vector<Connection>& statements,
                                                      const std::vector<PortDef>& ports,
                                                      const std::vector<NetDef>& nets,
                                                      LoweringBudget& budget,
                                                      std::vector<SourceDiagnostic>& diagnostics) {
  return lower(statements, ports, nets, budget, diagnostics, &statements);
}

}  // namespace vorn
