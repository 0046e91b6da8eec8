// Typed parameter values: the physical type of a parameter and the values its expressions evaluate to.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <variant>

namespace vorn {

// The physical type a parameter declares, by its keyword.
enum class ParamType : std::uint8_t {
  Ohm = 0,
  Farad = 1,
  Henry = 2,
  Hertz = 3,
  Volt = 4,
  Ampere = 5,
  Watt = 6,
  Float = 7,
  Percent = 8,
  Length = 9,
  Integer = 10,
  String = 11,
};

// Index i of an SI prefix, scaling by 10^(3i - 12): p 0, n 1, u 2, m 3, none 4, k 5, M 6, G 7.
using SiPrefix = std::uint8_t;

inline constexpr SiPrefix si_prefix_none = 4;

struct TypedValue {
  // A number with an SI prefix, or the result of arithmetic on such numbers.
  struct Quantity {
    double value = 0.0;  // the mantissa, as written or as chosen for display
    SiPrefix prefix = si_prefix_none;
    bool operator==(const Quantity&) const = default;
  };
  struct Float {
    double value = 0.0;
    bool operator==(const Float&) const = default;
  };
  struct Int {
    std::int64_t value = 0;
    bool operator==(const Int&) const = default;
  };
  struct String {
    std::string value;
    bool operator==(const String&) const = default;
  };

  std::variant<Quantity, Float, Int, String> value = Quantity{};

  bool operator==(const TypedValue&) const = default;
};

struct NamedValue {
  std::string name;
  TypedValue value;

  bool operator==(const NamedValue&) const = default;
};

// A lowered parameter; one without a default is required.
struct IrParam {
  std::string name;
  std::optional<NamedValue> default_;  // `default` is a keyword
  ParamType param_type = ParamType::Float;

  bool operator==(const IrParam&) const = default;
};

// Parameter values in scope of an evaluation, by exact name.
using ParamValues = std::map<std::string, TypedValue, std::less<>>;

}  // namespace vorn
