// Which target wins when several could: the order of the search, on small texts.
#include "analysis/definition.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <variant>

#include "marked_text.hpp"
#include "syntax/parse_source.hpp"

namespace vorn {
namespace {

std::unique_ptr<DocumentState> state_of(std::string text) {
  auto state = std::make_unique<DocumentState>(std::move(text));
  state->ast = store_ast(parse_source(state->text).ast);
  return state;
}

// "uri bytes start-end" ("doc" for the document itself), "level: message", or "none".
std::string describe(const DefinitionOutcome& outcome) {
  if (const auto* target = std::get_if<DefinitionLocation>(&outcome)) {
    return target->uri.value_or("doc") + " bytes " + std::to_string(target->span.start) + "-" +
           std::to_string(target->span.end);
  }
  if (const auto* status = std::get_if<DrillDownStatus>(&outcome)) {
    return std::string(status->level == DrillDownLevel::Info ? "info: " : "warning: ") + status->message;
  }
  return "none";
}

// The outcome with the cursor at the "$0" of `snippet`, found in the text with the marker taken
// out.
std::string find_at(const DocumentState& state, std::string_view snippet) {
  const test::MarkedText marked = test::unmark(snippet);
  const std::size_t found = state.text.find(marked.text);
  EXPECT_NE(found, std::string::npos) << snippet;
  return describe(find_definition(state, Cursor{found + marked.cursor}));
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
  EXPECT_EQ(find_at(*state, "module T$0win"), "info: No implementation to drill down into (block primitive)");
  // An earlier module's net before a later module of that name.
  EXPECT_EQ(find_at(*state, "module S$0econd"), net_target);

  const auto plain = state_of(
      "part Twin {\n  pins {\n    a: passive\n  }\n  symbol: resistor\n}\nmodule Twin {\n}\n");
  EXPECT_EQ(find_at(*plain, "module T$0win"),
            "doc bytes 0-" + std::to_string(plain->text.find("}\nmodule") + 1));
}

TEST(FindDefinition, UsePathsAndImportedFiles) {
  auto state = state_of(
      "use \"lib/x.vlib\"\nuse far::{Gone}\nmodule M {\n  instances {\n    U1: Gone\n    U2: Lost\n  }\n}\n");
  state->resolved_uses = {{{"lib/x.vlib"}, "/a dir/lib/x.vlib"}, {{"far"}, "relative/far.vlib"}};
  auto text = std::make_shared<const std::string>("part Gone {}\n");
  state->imported_definitions = {{"Gone", "relative/far.vlib", text, Span{0, 12, 1, 1}, DefinitionKind::Part}};

  // The quoted form's path is the whole statement, its keyword included.
  for (const char* word : {"$0use \"lib", "$0lib/x", "$0vlib\""}) {
    EXPECT_EQ(find_at(*state, word), "file:///a%20dir/lib/x.vlib bytes 0-0") << word;
  }
  // A file without a URI gives no target; a used type without one is unresolved.
  EXPECT_EQ(find_at(*state, "$0far"), "none");
  EXPECT_EQ(find_at(*state, "U1: $0Gone"),
            "warning: Unresolved reference `Gone` \xE2\x80\x94 no target to open");
  EXPECT_EQ(find_at(*state, "U2: $0Lost"),
            "warning: Unresolved reference `Lost` \xE2\x80\x94 no target to open");
}

}  // namespace
}  // namespace vorn
