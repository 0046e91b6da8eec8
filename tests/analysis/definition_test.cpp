// Which target wins when several could: the order of the search, on small texts.
#include "analysis/definition.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <variant>

#include "syntax/parse_source.hpp"

namespace vorn {
namespace {

std::unique_ptr<DocumentState> state_of(std::string text) {
  auto state = std::make_unique<DocumentState>(std::move(text));
  state->ast = parse_source(state->text).ast;
  return state;
}

// "uri bytes start-end", "level: message", or "none".
std::string describe(const DefinitionOutcome& outcome) {
  if (const auto* target = std::get_if<DefinitionLocation>(&outcome)) {
    return target->uri + " bytes " + std::to_string(target->span.start) + "-" +
           std::to_string(target->span.end);
  }
  if (const auto* status = std::get_if<DrillDownStatus>(&outcome)) {
    return std::string(status->level == DrillDownLevel::Info ? "info: " : "warning: ") + status->message;
  }
  return "none";
}

// The outcome for the cursor `offset` characters into the first `snippet` of the first line
// holding it.
std::string find_at(const DocumentState& state, std::string_view snippet, std::uint32_t offset = 0) {
  const std::size_t found = state.text.find(snippet);
  EXPECT_NE(found, std::string::npos) << snippet;
  const std::size_t line_start = state.text.rfind('\n', found) + 1;
  const auto line = static_cast<std::uint32_t>(std::count(state.text.begin(), state.text.begin() + found, '\n'));
  return describe(find_definition(state, "doc", line,
                                  static_cast<std::uint32_t>(found - line_start) + offset));
}

TEST(FindDefinition, EarlierStepsAndEarlierDefinitionsWin) {
  const auto state = state_of(
      "part Twin {\n  pins {\n    a: passive\n  }\n  symbol: resistor\n}\n"
      "module Twin {\n}\n"
      "module First {\n  nets {\n    Second: power\n  }\n}\n"
      "module Second {\n  instances {\n    Twin: block(label: \"x\")\n  }\n}\n");
  const std::size_t net = state->text.find("Second: power");
  const std::string net_target = "doc bytes " + std::to_string(net) + "-" +
                                 std::to_string(state->text.find('\n', net));
  // A part before a module of the same name; a block primitive before both.
  EXPECT_EQ(find_at(*state, "module Twin", 8), "info: No implementation to drill down into (block primitive)");
  // An earlier module's net before a later module of that name.
  EXPECT_EQ(find_at(*state, "module Second", 8), net_target);

  const auto plain = state_of(
      "part Twin {\n  pins {\n    a: passive\n  }\n  symbol: resistor\n}\nmodule Twin {\n}\n");
  EXPECT_EQ(find_at(*plain, "module Twin", 8),
            "doc bytes 0-" + std::to_string(plain->text.find("}\nmodule") + 1));
}

TEST(FindDefinition, UsePathsAndImportedFiles) {
  auto state = state_of(
      "use \"lib/x.vlib\"\nuse far::{Gone}\nmodule M {\n  instances {\n    U1: Gone\n    U2: Lost\n  }\n}\n");
  state->resolved_uses = {{{"lib/x.vlib"}, "/a dir/lib/x.vlib"}, {{"far"}, "relative/far.vlib"}};
  auto text = std::make_shared<const std::string>("part Gone {}\n");
  state->imported_definitions = {{"Gone", "relative/far.vlib", text, Span{0, 12, 1, 1}, DefinitionKind::Part}};

  // The quoted form's path is the whole statement, its keyword included.
  for (const char* word : {"use \"lib", "lib/x", "vlib\""}) {
    EXPECT_EQ(find_at(*state, word), "file:///a%20dir/lib/x.vlib bytes 0-0") << word;
  }
  // A file without a URI gives no target; a used type without one is unresolved.
  EXPECT_EQ(find_at(*state, "far"), "none");
  EXPECT_EQ(find_at(*state, "U1: Gone", 4),
            "warning: Unresolved reference `Gone` \xE2\x80\x94 no target to open");
  EXPECT_EQ(find_at(*state, "U2: Lost", 4),
            "warning: Unresolved reference `Lost` \xE2\x80\x94 no target to open");
}

}  // namespace
}  // namespace vorn
