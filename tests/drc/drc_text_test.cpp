// The checks over modules written as text and lowered the way the editor's analysis does.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "drc/drc.hpp"
#include "model/build_ir.hpp"
#include "syntax/parse_source.hpp"

namespace vorn {
namespace {

constexpr std::string_view parts_text = R"(part Buf {
    pins {
        a: input @1
        y: output @2
        vcc: power @3
        gnd: ground @4
    }
    symbol: ic
}
part R {
    params {
        value: Ohm
    }
    pins {
        p1: passive
        p2: passive
    }
    symbol: r
}
part Mcu {
    pins {
        d: bidirectional
        nc1: no_connect
    }
    symbol: ic
}
)";

// "code|message|line" for each finding of the first module.
std::vector<std::string> check(std::string_view module_text) {
  const std::string text = std::string(parts_text) + std::string(module_text);
  const ParseResult parsed = parse_source(text);
  EXPECT_TRUE(parsed.diagnostics.empty()) << parsed.diagnostics.front().message;
  const IrFile file = build_ir(parsed.ast, text);
  EXPECT_TRUE(file.diagnostics.empty()) << file.diagnostics.front().message;
  std::vector<std::string> out;
  if (file.modules.empty()) return out;
  for (const SourceDiagnostic& d : run_drc(file.modules.front(), file.parts, DrcOptions{})) {
    out.push_back(d.code.value_or("") + "|" + d.message + "|" + std::to_string(d.span.line));
  }
  return out;
}

TEST(DrcText, SmallCircuit) {
  // The module starts on line 27. U2's comment drops its supply finding, the comment above R1
  // its missing parameter; a bus element of M1.d leaves the pin itself to `nc`, and the tap
  // feeds GND.
  EXPECT_EQ(check(R"(module Top {
    ports {
        VIN: power in
    }
    nets {
        GND: ground
        Vin: power
        SPARE: passive
    }
    instances {
        U1: Buf
        U2: Buf // drc-ignore: drc-e002, drc-w006
        // drc-ignore: drc-w006
        R1: R
        R2: R(value: 10k)
        M1: Mcu nc: [d]
        T1: net GND
    }
    connections {
        VIN -> U1.vcc
        U1.gnd -> GND
        U2.gnd -> T1.pin
        U1.y -> R1.p1
        U2.a -> R2.p1
        M1.d[0] -> R2.p2
    }
}
)"),
            (std::vector<std::string>{
                "DRC-E001|Unconnected pin: U1.a (Input)|37",
                "DRC-E001|Unconnected pin: U2.y (Output)|38",
                "DRC-E001|Unconnected pin: U2.vcc (Power)|38",
                "DRC-E001|Unconnected pin: R1.p2 (Passive)|40",
                "DRC-W002|Supply net 'Vin' has no supply-type pin connected|0",
                "DRC-W005|Similar labels differing only in case: 'VIN', 'Vin'|0",
                "W_NET_UNUSED|net `Vin` is declared in `nets {}` but no pin or tap references it|0",
                "W_NET_UNUSED|net `SPARE` is declared in `nets {}` but no pin or tap references it|0",
            }));
}

}  // namespace
}  // namespace vorn
