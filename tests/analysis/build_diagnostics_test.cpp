// The whole list of findings of a text, in publishing order.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/build_diagnostics.hpp"
#include "model/build_ir.hpp"
#include "syntax/parse_source.hpp"
#include "render.hpp"
#include "text_findings.hpp"

namespace vorn {
namespace {

using test::build_diagnostics;
using test::render;

constexpr std::string_view header = "# vorn-version: 0.6.0\n";

// Sixteen lines: R2 (line 11) is left unconnected, so the rule check has two findings on its line.
constexpr std::string_view circuit = R"(part R {
    pins {
        p1: passive
        p2: passive
    }
    symbol: r
}
module Top {
    instances {
        R1: R
        R2: R
    }
    connections {
        R1.p1 -> R1.p2
    }
}
)";

// One bundle with two signals, used by the last text of the parsed-versus-lowered test so that an
// `==` link between I2C ports has a type to expand against.
constexpr std::string_view bundled = R"(bundle I2C {
    signals {
        SCL: input
        SDA: bidirectional
    }
}
)";

// Joins a header and a body, so each case reads as the two parts it tests.
std::string text_of(std::string_view head, std::string_view body) { return std::string(head) + std::string(body); }

// Runs the text-only entry point and renders each finding to one string, so a whole ordered list
// compares with a single EXPECT_EQ; the imported parts default to none.
std::vector<std::string> findings(const std::string& text, const std::vector<IrPart>& imported = {}) {
  return render(build_diagnostics(text, imported));
}

// The header finding's message without its position. Each case appends "|1:1", since the finding
// is placed at the start of the text even when that text is empty.
const std::string missing_header =
    "E_VERSION_001|missing `# vorn-version: 0.6.0` header. Run `vorn migrate <file>` to add it. Promoted to an "
    "error in v0.3.0.";

// The expected string for an unconnected passive pin. The column is 9 in every use because each
// instance line in these texts is indented by eight spaces; only the line changes with what
// precedes the module.
std::string unconnected(const char* pin, int line) {
  return std::string("DRC-E001|Unconnected pin: ") + pin + " (Passive)|" + std::to_string(line) +
         ":9|severity 1 kind 2";
}

// One parameterised case: its name becomes the test name, and `findings` is the whole rendered
// list in publishing order.
struct Case {
  const char* name;
  std::string text;
  std::vector<std::string> findings;
};

// gtest names each instance after its case, so names within one suite must be unique and made only
// of letters, digits and underscores.
std::string PrintCase(const ::testing::TestParamInfo<Case>& info) { return info.param.name; }
// Shows only the case name when a case appears in a failure message, instead of its whole text.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class BuildDiagnosticsTest : public ::testing::TestWithParam<Case> {};

// Compares the full ordered list, so a missing, extra or reordered finding fails the case.
TEST_P(BuildDiagnosticsTest, ExactListInOrder) { EXPECT_EQ(findings(GetParam().text), GetParam().findings); }

INSTANTIATE_TEST_SUITE_P(
    Header, BuildDiagnosticsTest,
    ::testing::Values(
        Case{"EmptyText", "", {missing_header + "|1:1"}},
        Case{"NoHeaderBlocksTheRuleCheck", text_of("", circuit), {missing_header + "|1:1"}},
        Case{"CommentBeforeTheHeader", text_of("// about\n# vorn-version: 0.6.0\n", circuit), {missing_header + "|1:1"}},
        Case{"IndentedHeader", text_of("\n  # vorn-version: 0.6.0\n", circuit),
             {unconnected("R2.p1", 13), unconnected("R2.p2", 13)}},
        Case{"TwoNumbers", text_of("# vorn-version: 0.6\n", circuit),
             {"E_VERSION_002|`# vorn-version: 0.6` is not a valid `MAJOR.MINOR.PATCH` triple. Use `# vorn-version: "
              "0.6.0` for files written against the current toolchain.|1:1"}},
        Case{"SignedNumbersShownPlain", text_of("# vorn-version: +1.02.3\n", circuit),
             {"E_VERSION_002|file declares `# vorn-version: 1.2.3` but this toolchain is 0.6.0. Upgrade `vorn` to a "
              "version that supports the file's features.|1:1"}},
        Case{"FutureVersion", text_of("# vorn-version: 0.7.0\n", circuit),
             {"E_VERSION_002|file declares `# vorn-version: 0.7.0` but this toolchain is 0.6.0. Upgrade `vorn` to a "
              "version that supports the file's features.|1:1"}},
        // A warning: the rule check still runs.
        Case{"FeatureNewerThanTheHeader", text_of("# vorn-version: 0.1.0\n", text_of(circuit, "bundle B {\n}\n")),
             {"E_VERSION_003|file declares `# vorn-version: 0.1.0` but uses features that require 0.2.0 or later: "
              "bundle-port (introduced in 0.2.0). Run `vorn migrate <file> --target-version 0.2.0` to bump the "
              "header, or remove the unsupported features.|1:1|severity 1 kind 0",
              unconnected("R2.p1", 12), unconnected("R2.p2", 12)}},
        // The header keeps its own finding; the invalid version gives no feature gate.
        Case{"InvalidVersionHasNoFeatureGate", text_of("# vorn-version: x\n", text_of(circuit, "bundle B {\n}\n")),
             {"E_VERSION_002|`# vorn-version: x` is not a valid `MAJOR.MINOR.PATCH` triple. Use `# vorn-version: "
              "0.6.0` for files written against the current toolchain.|1:1"}}),
    PrintCase);

INSTANTIATE_TEST_SUITE_P(
    RuleCheck, BuildDiagnosticsTest,
    ::testing::Values(
        Case{"SyntaxErrorBlocksIt", text_of(header, text_of(circuit, "part X { ! }\n")),
             {"E001|  --> 18:10\n   |\n18 | part X { ! }\n   |          ^---\n   |\n   = expected part_element|18:10"}},
        Case{"DesignModelErrorBlocksIt",
             text_of(header, text_of(circuit, "module Second {\n    ports {\n        b: nonsense in\n    }\n}\n")),
             {"E100|unknown electrical type: nonsense|20:9"}},
        Case{"BundleErrorBlocksIt",
             text_of(header, text_of(circuit, "module Second {\n    connections {\n        R1.p1 == R2.p1\n    }\n}\n")),
             {"E_BUNDLE_001|left side of `==`: `R1.p1` is not a bundle-typed port|20:9"}},
        Case{"FirstModuleOnly",
             text_of(header, text_of(circuit, "module Second {\n    instances {\n        R3: R\n    }\n}\n")),
             {unconnected("R2.p1", 12), unconnected("R2.p2", 12)}},
        Case{"HintLastAndOnlyForAnEmptyFirstModule",
             text_of(header, text_of("module Empty {\n    ports {\n        A: passive inout\n    }\n"
                                     "    nets {\n        N: passive\n    }\n}\n",
                                     circuit)),
             {"W_NET_UNUSED|net `N` is declared in `nets {}` but no pin or tap references it|0:0|severity 1 kind 2",
              "W_MODULE_001|module `Empty` has no instances or flow edges — it will render as an empty canvas; "
              "instantiate it from a parent module to see it drawn|0:0|severity 3 kind 1"}},
        Case{"EmptySecondModuleGivesNoHint", text_of(header, text_of(circuit, "module Later {\n}\n")),
             {unconnected("R2.p1", 12), unconnected("R2.p2", 12)}},
        Case{"NoModuleNoRuleCheckNoHint", text_of(header, "part R {\n    pins {\n        p1: passive\n    }\n    symbol: r\n}\n"),
             {}}),
    PrintCase);

// An imported part with two pins, p1 and p2, both of the given type and with no side.
IrPart imported_part(const char* name, PinType type) {
  IrPart part;
  part.name = name;
  part.pins = {IrPin{"p1", std::nullopt, PinSide::None, type}, IrPin{"p2", std::nullopt, PinSide::None, type}};
  return part;
}

TEST(BuildDiagnostics, ImportedPartsUnlessALocalPartHasTheirName) {
  // The imported R drives both of its pins: were it used, R1.p1 -> R1.p2 would short two outputs.
  const std::vector<IrPart> imported{imported_part("R", PinType::Output), imported_part("Led", PinType::Passive)};
  // The extra empty module comes after Top, so Top stays first and the rule check still reads Top
  // with the local R.
  const std::string with_local_r = text_of(header, circuit) + "module Unused {\n}\n";
  const std::string top_with_led = R"(module Top {
    instances {
        R1: R
        D1: Led
    }
    connections {
        R1.p1 -> R1.p2
    }
}
)";
  EXPECT_EQ(findings(text_of(header, text_of(circuit.substr(0, circuit.find("module")), top_with_led)), imported),
            (std::vector<std::string>{unconnected("D1.p1", 12), unconnected("D1.p2", 12)}));
  const std::vector<std::string> without_local_r = findings(text_of(header, top_with_led), imported);
  EXPECT_EQ(without_local_r,
            (std::vector<std::string>{
                unconnected("D1.p1", 5), unconnected("D1.p2", 5),
                "DRC-E004|Output-to-output short: 2 outputs connected on same net (R1.p1, R1.p2)|4:9|severity 0 kind 2"}));
  // The imported parts take no part in anything but the rule check.
  EXPECT_EQ(findings(with_local_r, imported), findings(with_local_r));
}

// Each text must give the same list through all four entry points, from raw text down to a ready
// header result plus a design lowered with its statements released.
TEST(BuildDiagnostics, ParsedAndLoweredInputsGiveTheSameList) {
  const std::string texts[] = {
      "",
      text_of(header, circuit),
      text_of("# vorn-version: 0.1.0\n", text_of(circuit, "bundle B {\n}\n")),
      text_of(header, text_of(circuit, "part X { ! }\n")),
      // The rule check reads the comment through the design model built with the text.
      text_of(header, std::string(circuit).replace(circuit.find("R2: R"), 5, "R2: R // drc-ignore: DRC-E001")),
      // Only a connection shows the bundle feature the old header lacks.
      text_of("# vorn-version: 0.1.0\n", std::string(circuit).replace(circuit.find("->"), 2, "==")),
      // Links in the first module, which the rule check reads, and in a later one.
      text_of(header, text_of(bundled, text_of(circuit.substr(0, circuit.find("module")), R"(module Top {
    instances {
        u1: Dev
        u2: Dev
        R3: R
    }
    connections {
        u1.bus == u2.bus
    }
}
module Dev {
    ports {
        bus: I2C inout
    }
    instances {
        r1: R
    }
    connections {
        r1.p1 -> bus.SCL
        r1.p2 -> bus.SDA
    }
}
)"))),
  };
  for (const std::string& text : texts) {
    // The text-only call is the reference that the other three calls are compared against.
    const std::vector<SourceDiagnostic> expected = build_diagnostics(text, {});
    ParseResult parsed = parse_source(text);
    EXPECT_EQ(build_diagnostics(text, parsed, {}), expected) << text;
    EXPECT_EQ(build_diagnostics(text, parsed, build_ir(parsed.ast, text), {}), expected) << text;
    // The analysis frees the tree's statements as it lowers them, keeping of the model's
    // connections only what the findings read.
    const HeaderFindings head = header_findings(text, parsed.ast);
    IrFile design = build_ir_releasing_statements(parsed.ast, text, drop_unread_connections);
    // The bundle definitions are still read from the same tree after the lowering, alongside the
    // diagnostics kept from parsing.
    EXPECT_EQ(vorn::build_diagnostics(head, parsed.diagnostics, parsed.ast.bundles, design, {}), expected)
        << text;
  }
  // The drc-ignore comment on R2's line suppresses both DRC-E001 findings, and nothing else is
  // reported, so the list is empty.
  EXPECT_EQ(findings(texts[4]), std::vector<std::string>{});
}

}  // namespace
}  // namespace vorn
