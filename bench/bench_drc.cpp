// Design-rule check time on modules of many small parts, to show it grows about linearly with the
// number of instances even when two nets (supply and ground) reach every instance.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "drc/drc.hpp"

namespace {

using namespace vorn;

NetNode pin(const std::string& instance, const char* name) {
  return NetNode{NetNode::InstancePin{SharedText(instance), SharedText(name)}};
}

// Instances U0..U(n-1) of a four-pin buffer: all on one supply and one ground net, each output
// driving the next instance's input.
IrModule make_module(std::size_t instances) {
  IrModule module;
  module.name = "bench";
  for (const char* name : {"VCC", "GND"}) {
    IrNet net;
    net.name = name;
    net.pin_type = name[0] == 'V' ? PinType::Power : PinType::Ground;
    module.nets.push_back(net);
  }
  for (std::size_t i = 0; i < instances; ++i) {
    IrInstance instance;
    instance.name = "U" + std::to_string(i);
    instance.type_name = "BUF";
    instance.span = Span{i * 20, i * 20 + 19, static_cast<std::uint32_t>(i + 1), 1};
    module.instances.push_back(instance);
  }
  auto connect = [&](NetNode from, NetNode to) {
    IrConnection connection;
    connection.from.push_back(std::move(from));
    connection.to.push_back(std::move(to));
    module.connections.push_back(std::move(connection));
  };
  for (std::size_t i = 0; i < instances; ++i) {
    const std::string name = "U" + std::to_string(i);
    connect(pin(name, "VCC"), NetNode{NetNode::Net{SharedText("VCC")}});
    connect(pin(name, "GND"), NetNode{NetNode::Net{SharedText("GND")}});
    if (i + 1 < instances) connect(pin(name, "OUT"), pin("U" + std::to_string(i + 1), "IN"));
  }
  return module;
}

std::vector<IrPart> make_parts() {
  IrPart part;
  part.name = "BUF";
  for (auto [name, type] : {std::pair{"IN", PinType::Input}, std::pair{"OUT", PinType::Output},
                            std::pair{"VCC", PinType::Power}, std::pair{"GND", PinType::Ground}}) {
    IrPin pin;
    pin.name = name;
    pin.pin_type = type;
    part.pins.push_back(pin);
  }
  return {part};
}

void BM_RunDrc(benchmark::State& state) {
  const IrModule module = make_module(static_cast<std::size_t>(state.range(0)));
  const std::vector<IrPart> parts = make_parts();
  for (auto _ : state) {
    auto findings = run_drc(module, parts, DrcOptions{});
    benchmark::DoNotOptimize(findings);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RunDrc)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
