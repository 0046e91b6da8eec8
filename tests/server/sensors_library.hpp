// A one-part library that the editor-request tests import as `sensors`.
#pragma once

#include <string_view>

namespace vorn::test {

inline constexpr std::string_view sensors_library = R"(library {
    name: "sensors"
    version: "1.0.0"
}

part Thermistor {
    pins {
        a: passive @1
        b: passive @2
    }
    symbol: resistor
}
)";

}  // namespace vorn::test
