// Parsers generated from small grammars (fixtures/*.peg) against the interpreter, in both forms,
// run directly and through `parse`, with and without a sink, under several nesting bounds. The
// vorn grammar has no lookahead that records, no skip rule that records and no top-level item
// whose failed alternatives record past its end; these grammars have them.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <variant>

#include "generated/check_rules.hpp"
#include "generated/skipping_rules.hpp"
#include "peg/peg.hpp"

namespace vorn::peg {
namespace {

struct Dropping final : NodeSink {
  void take(Tree&, std::uint32_t) override {}
  void reset() override {}
};

struct Fixture {
  const char* name;
  std::unique_ptr<Grammar> grammar;
  CompiledParser parser;
  std::string alphabet;  // of the random texts
};

Fixture checks() {
  const CompiledParser parser{check_parser, check_attempts};
  return {"checks", load_builtin(check_rule_lines, parser), parser, "abczwght(),[] \n#"};
}

Fixture skipping() {
  const CompiledParser parser{skipping_parser, skipping_attempts};
  return {"skipping", load_builtin(skipping_rule_lines, parser), parser, "abc=() \t\n#"};
}

constexpr RuleId kDoc = 1;   // the entry no rule calls, which hands over, in both grammars
constexpr RuleId kItem = 2;  // an entry other rules call

std::string random_text(std::mt19937& rng, const std::string& alphabet) {
  std::string text;
  for (auto n = rng() % 24; n > 0; --n) text += alphabet[rng() % alphabet.size()];
  return text;
}

// Both forms run directly, without the margin `parse` gives them: the parsing form accepts what
// the interpreter accepts, with its nodes, and the recording form, from the start and taken up at
// the last checkpoint of a run that hands over, gives the interpreter's error for the rest.
void expect_forms_agree(const Fixture& f, RuleId entry, const std::string& text) {
  ParseOptions interpreter;
  interpreter.compiled = false;
  const auto reference = f.grammar->parse(entry, text, interpreter);
  const auto* error = std::get_if<Error>(&reference);
  if (error && error->too_deep) return;
  NodeList nodes;
  Resume none;
  ASSERT_EQ(f.parser.parse(entry, text, nodes, kDefaultMaxDepth, nullptr, none), !error)
      << f.name << " entry " << entry << " \"" << text << "\"";
  if (!error) {
    EXPECT_TRUE(nodes == std::get<Tree>(reference).nodes) << f.name << " \"" << text << "\"";
    return;
  }
  Error from_start;
  ASSERT_TRUE(f.parser.attempts(entry, text, kDefaultMaxDepth, none, from_start)) << text;
  EXPECT_TRUE(from_start == *error) << f.name << " entry " << entry << " \"" << text << "\"";
  Dropping sink;
  Resume resume;
  ASSERT_FALSE(f.parser.parse(entry, text, nodes, kDefaultMaxDepth, &sink, resume)) << text;
  Error taken_up;
  ASSERT_TRUE(f.parser.attempts(entry, text, kDefaultMaxDepth, resume, taken_up)) << text;
  EXPECT_TRUE(taken_up == *error) << f.name << " entry " << entry << " \"" << text << "\"";
}

TEST(EngineGenerated, FormsAgreeWithTheInterpreter) {
  std::mt19937 rng(3);
  for (const Fixture& f : {checks(), skipping()}) {
    std::size_t errors = 0;
    for (int round = 0; round < 3000; ++round) {
      const std::string text = random_text(rng, f.alphabet);
      for (RuleId entry : {kDoc, kItem}) {
        expect_forms_agree(f, entry, text);
        errors += std::holds_alternative<Error>(f.grammar->parse(entry, text));
      }
      if (HasFatalFailure()) return;
    }
    EXPECT_LT(errors, 6000u) << f.name;  // some texts parse
  }
}

// Through `parse`, with and without a sink, around small nesting bounds (the generated parser
// gives up near them), the results are the interpreter's.
TEST(EngineGenerated, ParseAgreesWithTheInterpreterUnderBounds) {
  std::mt19937 rng(4);
  for (const Fixture& f : {checks(), skipping()}) {
    for (int round = 0; round < 1500; ++round) {
      std::string text = random_text(rng, f.alphabet);
      if (round % 3 == 0) text = std::string(rng() % 12, '(') + text;  // nesting
      ParseOptions options;
      options.max_depth = 4 + static_cast<std::uint32_t>(rng() % 40);
      ParseOptions interpreter = options;
      interpreter.compiled = false;
      for (RuleId entry : {kDoc, kItem}) {
        const auto reference = f.grammar->parse(entry, text, interpreter);
        ASSERT_TRUE(f.grammar->parse(entry, text, options) == reference)
            << f.name << " entry " << entry << " bound " << options.max_depth << " \"" << text
            << "\"";
        Dropping sink;
        const auto handed = f.grammar->parse(entry, text, options, sink);
        if (const auto* error = std::get_if<Error>(&reference)) {
          ASSERT_TRUE(std::holds_alternative<Error>(handed) && std::get<Error>(handed) == *error)
              << f.name << " entry " << entry << " bound " << options.max_depth << " \"" << text
              << "\"";
        }
      }
    }
  }
}

// A checkpoint counts what the parsing form gave back: in "abcbq" the first item ("a") is taken
// after a longer alternative recorded `z` at offset 3, past the item. Taken up after that item, the
// recording form alone would find `w` at offset 2; the checkpoint's reach (3) tells it to run from
// the start, which finds `z` at 3. Where nothing lies past the checkpoint, it is taken up there.
TEST(EngineGenerated, CheckpointsReachPastWhatWasGivenBack) {
  const Fixture f = checks();
  struct Case {
    const char* text;
    std::uint64_t position, reach;
  };
  for (const Case& c : {Case{"abcbq", 1, 3}, Case{"a\na\nbq", 4, 4}}) {
    NodeList nodes;
    Dropping sink;
    Resume resume;
    ASSERT_FALSE(f.parser.parse(kDoc, c.text, nodes, kDefaultMaxDepth, &sink, resume));
    EXPECT_NE(resume.item, 0u) << c.text;
    EXPECT_EQ(resume.position, c.position) << c.text;
    EXPECT_EQ(resume.reach, c.reach) << c.text;
    expect_forms_agree(f, kDoc, c.text);
  }
  ParseOptions interpreter;
  interpreter.compiled = false;
  const Error error = std::get<Error>(f.grammar->parse(kDoc, "abcbq", interpreter));
  EXPECT_EQ(error.position, 3u);
  EXPECT_EQ(error.expected, std::vector<RuleId>{6});  // z
}

}  // namespace
}  // namespace vorn::peg
