// Style records: what a ".vstyle" stylesheet and a module's own style block are read into.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace vorn {

// The element keywords a stylesheet can select (`grid`, `wire`, ...).
enum class PseudoElement : std::uint8_t {
  Background = 0,
  Grid = 1,
  Wire = 2,
  Bus = 3,
  Text = 4,
  NetLabel = 5,
  Pin = 6,
  Error = 7,
  Bundle = 8,
  Flow = 9,
  Note = 10,
  Plot = 11,
  Figure = 12,
};

struct StyleSelector {
  struct Universal {
    bool operator==(const Universal&) const = default;
  };
  struct Type {
    std::string name;
    bool operator==(const Type&) const = default;
  };
  struct Id {
    std::string name;
    bool operator==(const Id&) const = default;
  };
  struct Pseudo {
    PseudoElement element = PseudoElement::Background;
    bool operator==(const Pseudo&) const = default;
  };

  std::variant<Universal, Type, Id, Pseudo> value;

  bool operator==(const StyleSelector&) const = default;
};

struct StyleValue {
  // Packed as red | green << 8 | blue << 16 | alpha << 24.
  struct Color {
    std::uint32_t rgba = 0;
    bool operator==(const Color&) const = default;
  };
  // Lengths (in millimetres) and plain floats alike.
  struct Number {
    double value = 0.0;
    bool operator==(const Number&) const = default;
  };
  struct Keyword {
    std::string text;
    bool operator==(const Keyword&) const = default;
  };
  struct Tuple {
    double first = 0.0;
    double second = 0.0;
    bool operator==(const Tuple&) const = default;
  };
  struct String {
    std::string text;
    bool operator==(const String&) const = default;
  };
  struct Bool {
    bool value = false;
    bool operator==(const Bool&) const = default;
  };
  struct Int {
    std::int64_t value = 0;
    bool operator==(const Int&) const = default;
  };

  std::variant<Color, Number, Keyword, Tuple, String, Bool, Int> value;

  bool operator==(const StyleValue&) const = default;
};

struct StyleDeclaration {
  std::string name;
  StyleValue value;

  bool operator==(const StyleDeclaration&) const = default;
};

struct StyleRule {
  StyleSelector selector;
  std::vector<StyleDeclaration> declarations;  // file order

  bool operator==(const StyleRule&) const = default;
};

struct Stylesheet {
  std::vector<StyleRule> rules;      // file order
  std::vector<std::string> imports;  // the `@import` texts, file order; never followed

  bool operator==(const Stylesheet&) const = default;
};

}  // namespace vorn
