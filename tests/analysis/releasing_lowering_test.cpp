// The analysis's lowering, which frees the tree's statements as it lowers them and keeps of the
// model's connections only what the findings read, against lowering the whole tree.
#include <gtest/gtest.h>

#include <string>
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

struct Lowered {
  ParseResult parsed;
  // When each module of the model was shown: the statements then left in each module of the tree.
  std::vector<std::vector<std::size_t>> statements_left;
  IrFile design;
  std::vector<SourceDiagnostic> findings;
};

Lowered lower_releasing(const std::string& text) {
  Lowered out;
  out.parsed = parse_source(text);
  const HeaderFindings head = header_findings(text, out.parsed.ast);
  out.design = build_ir_releasing_statements(out.parsed.ast, text, [&](IrModule& module, std::size_t index) {
    std::vector<std::size_t>& left = out.statements_left.emplace_back();
    for (const ModuleDef& tree_module : out.parsed.ast.modules) {
      left.push_back(tree_module.connections.size() + tree_module.bundle_connections.size());
    }
    drop_unread_connections(module, index);
  });
  IrFile spent = out.design;
  out.findings = vorn::build_diagnostics(head, out.parsed.diagnostics, out.parsed.ast.bundles, spent, {});
  return out;
}

constexpr const char* part_r = R"(part R {
    pins {
        p1: passive
        p2: passive
    }
    symbol: r
}
)";

// Every step that reads the statements, in a module after the first: flow nodes named in a
// connection, statement notes, bundle links (one through a pin alias), a statement of the bundles
// block, among findings of the steps around them.
const std::string later_module = std::string(part_r) + R"(bundle I2C {
    signals {
        SCL: input
        SDA: bidirectional
    }
}
module Top {
    instances {
        R1: R
        d: Dev
    }
    connections {
        R1.p1 -> R1.p2
    }
}
module Dev {
    ports {
        bus: I2C inout
        bus: I2C inout
    }
    instances {
        r1: R pins: {p1: bus}
        r2: R note: "inline"
        F1: flow_node(shape: start)
    }
    connections {
        r1.p1 -> F1 note: "first"
        r1.p2 -> r2.p2 note: "second"
        r1.bus == r2.bus
        r1.p2 -> r2.p1
        r2.bus == r2.p1
    }
    nets {
        N: passive
    }
    bundles {
        bus -> r1.p1
    }
}
)";

TEST(ReleasingLowering, FindingsAsFromTheWholeTree) {
  // The file's endpoint budget filled across modules, through both kinds of statements.
  std::string budget = "module A {\nconnections {\n";
  for (int i = 0; i < 7; ++i) budget += "U1.D[0:65535] -> U2.D[0:65535]\n";
  budget += "}\n}\nmodule B {\nbundles {\nU1.D[0:41246] -> U2.D[0:41246]\n}\nconnections {\nU1.A -> U2.A\n}\n}\n"
            "module C {\nconnections {\nU3.A -> U4.A\n}\n}\n";
  const std::string texts[] = {
      "",
      std::string("# vorn-version: 0.6.0\n") + later_module,
      // Only a link, or a bundles block, of a later module shows the bundle feature the old header
      // lacks.
      std::string("# vorn-version: 0.1.0\n") + part_r + "module A {\n}\nmodule B {\n connections {\n  x.a == y.b\n }\n}\n",
      std::string("# vorn-version: 0.1.0\n") + part_r + "module A {\n}\nmodule B {\n bundles {\n  x.a -> y.b\n }\n}\n",
      // A syntax error between two modules: the parse starts over after it.
      std::string(part_r) + "module A {\n connections {\n  R1.p1 -> R1.p2\n }\n}\nmodule B { ! }\n" + later_module,
      // ... and one in the last module, after every other was built.
      later_module + "module Z {\n connections {\n  a.b -> \n }\n}\n",
      budget,
  };
  for (const std::string& text : texts) {
    const Lowered lowered = lower_releasing(text);
    const std::vector<SourceDiagnostic> expected = build_diagnostics(text, {});
    EXPECT_EQ(render(lowered.findings), render(expected)) << text;
    EXPECT_EQ(lowered.findings, expected) << text;
  }
}

TEST(ReleasingLowering, KeepsOnlyWhatTheFindingsRead) {
  const Lowered lowered = lower_releasing(later_module);
  ASSERT_EQ(lowered.design.modules.size(), 2u);
  // Each module's statements go as the module is lowered, the next module's are still there.
  EXPECT_EQ(lowered.statements_left, (std::vector<std::vector<std::size_t>>{{0, 6}, {0, 0}}));
  for (const ModuleDef& module : lowered.parsed.ast.modules) {
    EXPECT_TRUE(module.connections.empty());
    EXPECT_TRUE(module.bundle_connections.empty());
  }
  // The model: all of the first module's connections, of the others what the bundle checks read.
  const ParseResult whole = parse_source(later_module);
  const IrFile expected = build_ir(whole.ast, later_module);
  EXPECT_EQ(lowered.design.modules[0].connections, expected.modules[0].connections);
  EXPECT_EQ(render(lowered.design.modules[1].connections),
            (std::vector<std::string>{"r1.p1 == r2.bus", "r2.bus == r2.p1"}));
  for (const IrModule& module : lowered.design.modules) EXPECT_TRUE(module.bundle_connections.empty());
  // The rest of the model is as built from the whole tree.
  IrFile rest = lowered.design;
  IrFile whole_rest = expected;
  for (IrFile* file : {&rest, &whole_rest}) {
    for (IrModule& module : file->modules) {
      module.connections.clear();
      module.bundle_connections.clear();
    }
  }
  EXPECT_EQ(rest.modules, whole_rest.modules);
  EXPECT_EQ(rest.diagnostics, whole_rest.diagnostics);
}

}  // namespace
}  // namespace vorn
