// The vorn grammar on the engine: rule table, error positions and texts, robustness.
#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <regex>
#include <sstream>
#include <thread>

#include "grammar/grammar.hpp"
#include "peg/program.hpp"

namespace vorn {
namespace {

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The sample texts, shared with the fuzzer's seed corpus.
std::vector<std::pair<std::string, std::string>> samples() {
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& entry :
       std::filesystem::directory_iterator(std::filesystem::path(VORN_SOURCE_DIR) / "tests/fuzz/corpus")) {
    auto name = entry.path().filename().string();
    if (entry.path().extension() == ".vorn" || entry.path().extension() == ".vproj")
      out.emplace_back(name, read_file(entry.path()));
  }
  std::sort(out.begin(), out.end());
  return out;
}

Rule entry_for(const std::string& name) {
  return name.ends_with(".vproj") ? Rule::project_file : Rule::file;
}

SyntaxError error_of(const std::variant<ParseTree, SyntaxError>& result) {
  EXPECT_TRUE(std::holds_alternative<SyntaxError>(result));
  return result.index() == 1 ? std::get<SyntaxError>(result) : SyntaxError{};
}

std::string names(const std::vector<Rule>& rules) {
  std::string out;
  for (Rule r : rules) out += (out.empty() ? "" : " ") + std::string(rule_name(r));
  return out;
}

TEST(RuleTable, DataFileHeaderAndNamesAgree) {
  const peg::Grammar& g = vorn_grammar();
  ASSERT_EQ(g.rule_count(), rule_count);
  ASSERT_EQ(rule_count, 308u);
  for (std::size_t r = 0; r < rule_count; ++r)
    EXPECT_EQ(g.rule_name(static_cast<peg::RuleId>(r)), rule_name(static_cast<Rule>(r))) << r;
  // The enumerators of `Rule`, generated from the rule lines, carry the same names and numbers.
  std::string header =
      read_file(std::filesystem::path(VORN_BINARY_DIR) / "include/generated/vorn_rules.hpp");
  std::regex enumerator(R"(\n  (\w+) = (\d+))");
  std::size_t seen = 0;
  for (std::sregex_iterator it(header.begin(), header.end(), enumerator), end; it != end; ++it) {
    auto number = static_cast<std::size_t>(std::stoul((*it)[2].str()));
    ASSERT_LT(number, rule_count);
    // A rule whose name is a macro of a system header (`si_value`) takes a trailing underscore.
    std::string name = (*it)[1].str();
    if (name.ends_with('_')) name.pop_back();
    EXPECT_EQ(name, rule_name(static_cast<Rule>(number)));
    ++seen;
  }
  EXPECT_EQ(seen, rule_count);
  EXPECT_EQ(rule_name(Rule::EOI), "EOI");
  EXPECT_EQ(rule_name(Rule::drc_field), "drc_field");
  EXPECT_EQ(g.rule_kind(static_cast<peg::RuleId>(Rule::COMMENT)), peg::RuleKind::SilentAtomic);
  EXPECT_EQ(g.rule_kind(static_cast<peg::RuleId>(Rule::pin_override_sep)), peg::RuleKind::Silent);
  EXPECT_EQ(g.rule_kind(static_cast<peg::RuleId>(Rule::note_raw_block)), peg::RuleKind::Atomic);
}

TEST(GrammarErrors, PositionsAndExpectedLists) {
  struct Case {
    const char* text;
    std::uint64_t position, line, column;
    const char* expected;
  };
  const Case cases[] = {
      {"foo", 0, 1, 1, "file"},
      {"\xEF\xBB\xBFpart A {}", 0, 1, 1, "file"},  // no byte order mark
      {" foo", 1, 1, 2, "EOI library_header use_stmt doc_comment"},
      {"\nfoo", 1, 2, 1, "EOI library_header use_stmt doc_comment"},
      {"// note\nfoo", 8, 2, 1, "EOI library_header use_stmt doc_comment"},
      {"part A {}\nfoo", 10, 2, 1, "EOI use_stmt doc_comment"},
      {"part {", 5, 1, 6, "type_name"},
      {"part A {\n  pins {\n  }\n", 22, 4, 1, "part_element"},
      {"use\n", 3, 1, 4, "use_string_path identifier"},
      {"module M {\n  nets {\n    VCC power\n  }\n}\n", 24, 3, 5, "net_def"},
  };
  for (const Case& c : cases) {
    SyntaxError e = error_of(GrammarParser::parse(Rule::file, c.text));
    EXPECT_EQ(e.position, c.position) << c.text;
    EXPECT_EQ(e.line, c.line) << c.text;
    EXPECT_EQ(e.column, c.column) << c.text;
    EXPECT_EQ(names(e.expected), c.expected) << c.text;
    EXPECT_TRUE(e.unexpected.empty());
    EXPECT_FALSE(e.too_deep);
  }
}

TEST(GrammarErrors, StandardTextByteForByte) {
  struct Case {
    const char* name;
    std::string text;
    std::string want;
  };
  const Case cases[] = {
      {"line feed at the position", "use\n",
       " --> 1:4\n  |\n1 | use\xE2\x90\x8A\n  |    ^---\n  |\n  = expected use_string_path or identifier"},
      {"two-digit line, tabs in the underline", "part A {}\n" + std::string(11, '\n') + "\t \tfoo",
       "  --> 13:4\n   |\n13 | \t \tfoo\n   | \t \t^---\n   |\n   = expected EOI, use_stmt, or doc_comment"},
      {"very end after a final line feed", "part A {\n",
       " --> 2:1\n  |\n2 | \n  | ^---\n  |\n  = expected part_element"},
      {"CR LF line ends", "part A {}\r\nx y\r\n",
       " --> 2:1\n  |\n2 | x y\n  | ^---\n  |\n  = expected EOI, use_stmt, or doc_comment"},
      {"CR LF at the position", "use\r\n",
       " --> 1:4\n  |\n1 | use\xE2\x90\x8D\xE2\x90\x8A\n  |    ^---\n  |\n  = expected use_string_path or "
       "identifier"},
      {"lone CR line ends", "part A {}\rpart B {}\rx",
       " --> 1:21\n  |\n1 | part A {}part B {}x\n  |                    ^---\n  |\n  = expected EOI, use_stmt, "
       "or doc_comment"},
      {"characters, not bytes", "part \xC3\xA9 {}",
       " --> 1:6\n  |\n1 | part \xC3\xA9 {}\n  |      ^---\n  |\n  = expected type_name"},
      {"whole word list", "foo", " --> 1:1\n  |\n1 | foo\n  | ^---\n  |\n  = expected file"},
  };
  for (const Case& c : cases) {
    SyntaxError e = error_of(GrammarParser::parse(Rule::file, c.text));
    EXPECT_EQ(format_syntax_error(e), c.want) << c.name;
  }
}

TEST(GrammarParse, EmptyTextAndSamples) {
  auto empty = GrammarParser::parse(Rule::file, "");
  ASSERT_TRUE(std::holds_alternative<ParseTree>(empty));
  const ParseTree& tree = std::get<ParseTree>(empty);
  ASSERT_EQ(tree.tree.nodes.size(), 2u);
  ParseNode file = *top_nodes(tree).begin();
  EXPECT_EQ(file.rule(), Rule::file);
  EXPECT_EQ(file.end(), 0u);
  ParseNode eoi = *file.children().begin();
  EXPECT_EQ(eoi.rule(), Rule::EOI);
  EXPECT_EQ(eoi.start(), 0u);
  EXPECT_EQ(eoi.end(), 0u);

  for (const auto& [name, text] : samples()) {
    auto result = GrammarParser::parse(entry_for(name), text);
    ASSERT_TRUE(std::holds_alternative<ParseTree>(result))
        << name << "\n" << format_syntax_error(std::get<SyntaxError>(result));
    const ParseTree& t = std::get<ParseTree>(result);
    auto top = top_nodes(t);
    ASSERT_EQ(std::distance(top.begin(), top.end()), 1) << name;
    EXPECT_EQ((*top.begin()).end(), text.size()) << name;
  }
}

// A copy of `text` cut short, with one byte replaced by a character the grammar cares about, or
// with a few bytes removed.
std::string damaged(std::string text, std::mt19937& rng) {
  static const std::string junk = " \t\r\n{}()[]x1:./\"#,-=@*";
  if (text.empty()) return text;
  std::size_t at = rng() % text.size();
  switch (rng() % 3) {
    case 0: text.resize(at); break;
    case 1: text[at] = junk[rng() % junk.size()]; break;
    default: text.erase(at, 1 + rng() % 8); break;
  }
  return text;
}

// The first-set shortcut must never change a result: compare against plain interpretation on
// the samples and on damaged copies of them.
TEST(GrammarParse, FirstSetShortcutChangesNothing) {
  const peg::Grammar& g = vorn_grammar();
  peg::ParseOptions plain;
  plain.first_sets = false;
  std::mt19937 rng(7);
  for (const auto& [name, text] : samples()) {
    for (int round = 0; round < 150; ++round) {
      const std::string t = round > 0 ? damaged(text, rng) : text;
      for (Rule entry : {Rule::file, Rule::project_file}) {
        auto id = static_cast<peg::RuleId>(entry);
        ASSERT_TRUE(g.parse(id, t) == g.parse(id, t, plain)) << name << " round " << round << "\n" << t;
      }
    }
  }
}

// Takes subtrees and drops them.
struct DroppingSink final : peg::NodeSink {
  void take(peg::Tree&, std::uint32_t) override {}
  void reset() override {}
};

// Whether the parsing form of the generated parser accepts `text`, run directly (`parse` would
// hide a refusal by running the interpreter instead); with a sink, with its last checkpoint.
bool generated_parse(Rule entry, std::string_view text, peg::NodeList& nodes,
                     std::uint32_t depth_limit = peg::kDefaultMaxDepth, peg::NodeSink* sink = nullptr,
                     peg::Resume* resume = nullptr) {
  peg::Resume ignored;
  return vorn_compiled_parser(static_cast<peg::RuleId>(entry), text, nodes, depth_limit, sink,
                              resume ? *resume : ignored);
}

// The error of the generated parser's recording form, run directly, or none when it gives up:
// from the start, and also taken up at the last checkpoint of a parsing run that hands over (the
// entries `file` and `project_file` can), which must come to the same.
std::optional<peg::Error> generated_error(Rule entry, std::string_view text,
                                          std::uint32_t depth_limit = peg::kDefaultMaxDepth) {
  const auto id = static_cast<peg::RuleId>(entry);
  peg::Error error;
  const bool worded = vorn_compiled_attempts(id, text, depth_limit, peg::Resume{}, error);
  peg::NodeList nodes;
  DroppingSink sink;
  peg::Resume resume;
  if (!generated_parse(entry, text, nodes, depth_limit, &sink, &resume)) {
    peg::Error taken_up;
    EXPECT_EQ(vorn_compiled_attempts(id, text, depth_limit, resume, taken_up), worded) << text;
    EXPECT_TRUE(!worded || taken_up == error) << text;
  }
  if (!worded) return std::nullopt;
  return error;
}

// The parser generated from the rule lines must accept exactly the texts the interpreter accepts,
// with the same nodes, and give the interpreter's error for the others (both forms are called
// directly here, without the margin `parse` gives them below the nesting bound).
TEST(GrammarParse, GeneratedParserMatchesInterpreter) {
  const peg::Grammar& g = vorn_grammar();
  peg::ParseOptions interpreter;
  interpreter.compiled = false;
  std::mt19937 rng(11);
  std::vector<std::pair<std::string, std::string>> texts = samples();
  for (const char* fixture : {"decl/custom_symbol.vorn", "decl/every_block.vproj",
                              "decl/stdlib_sample.vlib", "module/circuit.vorn",
                              "periphery/drawing_board.vorn"}) {
    texts.emplace_back(fixture, read_file(std::filesystem::path(VORN_SOURCE_DIR) /
                                          "tests/grammar/fixtures" / fixture));
  }
  std::size_t accepted = 0;
  for (const auto& [name, text] : texts) {
    for (int round = 0; round < 100; ++round) {
      const std::string t = round > 0 ? damaged(text, rng) : text;
      for (Rule entry : {Rule::file, Rule::project_file}) {
        const auto id = static_cast<peg::RuleId>(entry);
        const auto reference = g.parse(id, t, interpreter);
        peg::NodeList nodes;
        const bool ok = generated_parse(entry, t, nodes);
        ASSERT_EQ(ok, std::holds_alternative<peg::Tree>(reference)) << name << " round " << round << "\n" << t;
        if (ok) {
          ASSERT_TRUE(nodes == std::get<peg::Tree>(reference).nodes) << name << " round " << round;
          ++accepted;
        } else {
          ASSERT_TRUE(generated_error(entry, t) == std::get<peg::Error>(reference))
              << name << " round " << round << "\n" << t;
        }
      }
    }
  }
  EXPECT_GT(accepted, texts.size());  // the damaged copies are not all rejected
}

// Runs `f` on a thread with a 1 MB stack, as a server worker might.
void on_small_stack(void (*f)(void*), void* arg) {
  struct Call {
    void (*f)(void*);
    void* arg;
  } call{f, arg};
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, 1 << 20);
  pthread_t thread;
  auto trampoline = [](void* p) -> void* {
    auto* c = static_cast<Call*>(p);
    c->f(c->arg);
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attr, trampoline, &call), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
}

TEST(GrammarLimits, DeepNestingIsASyntaxError) {
  static const std::string prefix = "part P {\n  params {\n    x: Ohm = ";
  struct Outcome {
    std::string text;
    std::variant<ParseTree, SyntaxError> result;
  };
  Outcome deep{prefix + std::string(100000, '(') + "1\n  }\n}\n", SyntaxError{}};
  on_small_stack([](void* p) {
    auto* o = static_cast<Outcome*>(p);
    o->result = GrammarParser::parse(Rule::file, o->text);
  }, &deep);
  SyntaxError e = error_of(deep.result);
  EXPECT_TRUE(e.too_deep);
  EXPECT_EQ(e.line, 3u);
  EXPECT_GT(e.position, prefix.size());
  std::string text = format_syntax_error(e);
  EXPECT_EQ(text.substr(0, 6), " --> 3");
  EXPECT_EQ(text.substr(text.rfind('\n') + 1), "  = nesting too deep");

  // Realistic nesting is far from the bound, also on a small stack.
  Outcome fine{prefix + std::string(75, '(') + "1" + std::string(75, ')') + "\n  }\n}\n", SyntaxError{}};
  on_small_stack([](void* p) {
    auto* o = static_cast<Outcome*>(p);
    o->result = GrammarParser::parse(Rule::file, o->text);
  }, &fine);
  EXPECT_TRUE(std::holds_alternative<ParseTree>(fine.result));

  // Around the bound, the shortcuts give way: the bound is hit exactly where a plain run hits it.
  peg::ParseOptions plain;
  plain.first_sets = false;
  const auto file = static_cast<peg::RuleId>(Rule::file);
  for (std::size_t depth = 74; depth <= 82; ++depth)
    for (const char* tail : {"", "-", "(", ")", "1)", "x"}) {
      std::string text = prefix + std::string(depth, '(') + tail;
      ASSERT_TRUE(vorn_grammar().parse(file, text) == vorn_grammar().parse(file, text, plain))
          << depth << " parentheses, then \"" << tail << "\"";
    }
}

TEST(GrammarLimits, MegabyteTokensParseWithoutRecursion) {
  const std::size_t mb = 1 << 20;
  std::string comment = "// " + std::string(mb, 'c') + "\n";
  std::string comments;
  while (comments.size() < mb) comments += "// a comment line //// with slashes\n\n\t \n";
  std::string note = "module M {\n  notes {\n    n: note \"" + std::string(mb, 's') + "\"\n  }\n}\n";
  std::string raw = "module M {\n  notes {\n    n: note [" + std::string(mb, '\n') + "]\n  }\n}\n";
  for (const std::string* text : {&comment, &comments, &note, &raw}) {
    auto result = GrammarParser::parse(Rule::file, *text);
    ASSERT_TRUE(std::holds_alternative<ParseTree>(result))
        << format_syntax_error(std::get<SyntaxError>(result)).substr(0, 300);
    EXPECT_EQ((*top_nodes(std::get<ParseTree>(result)).begin()).end(), text->size());
  }
}

TEST(GrammarParse, ConcurrentParsesAgree) {
  auto all = samples();
  std::vector<std::thread> threads;
  std::vector<int> failures(4, 0);
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (int round = 0; round < 20; ++round)
        for (const auto& [name, text] : all)
          if (!std::holds_alternative<ParseTree>(GrammarParser::parse(entry_for(name), text)))
            ++failures[static_cast<std::size_t>(t)];
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(failures, std::vector<int>(4, 0));
}

// ---- Parses that hand the file's items over one at a time

// Keeps a copy of each subtree handed over, with `next` relative to its first node, and forgets
// them all on a reset.
struct RecordingSink final : peg::NodeSink {
  void take(peg::Tree& tree, std::uint32_t index) override {
    for (std::uint32_t i = index; i < tree.nodes[index].next; ++i) {
      peg::Node n = tree.nodes[i];
      n.next -= index;
      items.push_back(n);
    }
    most = std::max(most, items.size());
  }
  void reset() override {
    items.clear();
    ++resets;
  }
  peg::NodeList items;
  std::size_t most = 0;  // the most nodes held between two resets
  int resets = 0;
};

// What a sink must receive from a parse whose whole tree is `whole`: its root's children.
peg::NodeList children_of_root(const peg::Tree& whole) {
  peg::Tree tree = whole;
  RecordingSink sink;
  peg::hand_over(tree, 1, tree.nodes[0].next, sink);
  return sink.items;
}

// A parse with a sink gives the same result as one without: the children of the file's node go
// to the sink in order, the tree keeps the node alone, and an error is the same error. Texts
// whose later items fail or nest too deep for the generated parser make a run give up after it
// handed items over.
TEST(GrammarParse, HandedOverItemsAreTheWholeTreesChildren) {
  const peg::Grammar& g = vorn_grammar();
  const auto file = static_cast<peg::RuleId>(Rule::file);
  std::string modules = "library {\n  name: \"l\"\n}\nuse a\n";
  for (int i = 0; i < 60; ++i) {
    modules += "module M" + std::to_string(i) + " {\n  instances {\n    r" + std::to_string(i) +
               ": R\n  }\n  connections {\n    r" + std::to_string(i) + ".p -> r" +
               std::to_string(i) + ".q -> gnd\n    b == r" + std::to_string(i) +
               ".c == d\n  }\n}\n\n";
  }
  const std::string part = "part P {\n  params {\n    x: Ohm = ";
  std::vector<std::pair<std::string, std::string>> texts = samples();
  texts.emplace_back("many modules", modules);
  texts.emplace_back("error in the third item", "use a\nuse b\nmodule M {\n  ! \n}\nuse c\n");
  texts.emplace_back("error after the last item", modules + "}\n");
  texts.emplace_back("too deep in a later item",
                     modules + part + std::string(100000, '(') + "1\n  }\n}\n");
  bool gave_up_and_succeeded = false;
  for (std::size_t depth = 70; depth <= 80; ++depth) {
    texts.emplace_back(
        "nesting " + std::to_string(depth),
        modules + part + std::string(depth, '(') + "1" + std::string(depth, ')') + "\n  }\n}\n");
  }
  for (const auto& [name, text] : texts) {
    if (entry_for(name) != Rule::file) continue;
    const auto whole = g.parse(file, text);
    RecordingSink sink;
    const auto handed = g.parse(file, text, peg::ParseOptions{}, sink);
    if (const auto* error = std::get_if<peg::Error>(&whole)) {
      ASSERT_TRUE(std::holds_alternative<peg::Error>(handed)) << name;
      EXPECT_TRUE(std::get<peg::Error>(handed) == *error) << name;
      continue;
    }
    const peg::Tree& tree = std::get<peg::Tree>(whole);
    ASSERT_TRUE(std::holds_alternative<peg::Tree>(handed)) << name;
    const peg::Node& root = tree.nodes[0];
    EXPECT_TRUE(std::get<peg::Tree>(handed).nodes ==
                peg::NodeList{peg::Node(root.rule, 1, root.start(), root.end())})
        << name;
    EXPECT_TRUE(sink.items == children_of_root(tree)) << name;
    gave_up_and_succeeded = gave_up_and_succeeded || sink.resets > 0;
  }
  // Some nesting depth is past the generated parser's reach but within the bound.
  EXPECT_TRUE(gave_up_and_succeeded);
}

// The node bound counts the nodes handed over too: it ends a parse with a sink exactly where it
// ends one without, and nothing past it reaches the sink, which would build from it in vain.
TEST(GrammarLimits, NodeBoundCoversHandedOverNodes) {
  const peg::Grammar& g = vorn_grammar();
  const auto file = static_cast<peg::RuleId>(Rule::file);
  std::string text;
  for (int i = 0; i < 5; ++i)
    text += "module M" + std::to_string(i) + " {\n  instances {\n    r: R\n  }\n}\n";
  const auto total =
      static_cast<std::uint32_t>(std::get<peg::Tree>(g.parse(file, text)).nodes.size());
  for (std::uint32_t bound : {total, total - 1, total / 2, 1u}) {
    peg::ParseOptions options;
    options.max_nodes = bound;
    RecordingSink sink;
    const auto handed = g.parse(file, text, options, sink);
    const auto whole = g.parse(file, text, options);
    if (const auto* error = std::get_if<peg::Error>(&whole)) {
      ASSERT_TRUE(std::holds_alternative<peg::Error>(handed)) << bound;
      EXPECT_TRUE(error->too_large);
      EXPECT_TRUE(std::get<peg::Error>(handed) == *error) << bound;
      EXPECT_LE(sink.most, bound);
    } else {
      EXPECT_EQ(bound, total);
      ASSERT_TRUE(std::holds_alternative<peg::Tree>(handed));
      EXPECT_TRUE(sink.items == children_of_root(std::get<peg::Tree>(whole)));
    }
  }
}

// Broken texts of every kind: the generated parser words their errors exactly as the interpreter
// does (the whole error, the standard text included), through `parse` and run directly, also under
// a node bound and with a sink.
TEST(GrammarErrors, GeneratedErrorsMatchTheInterpreter) {
  std::string modules;
  for (int i = 0; i < 30; ++i) {
    modules += "/// Bank " + std::to_string(i) + ".\nmodule M" + std::to_string(i) +
               " {\n  instances {\n    r" + std::to_string(i) + ": R(value: " +
               std::to_string(i) + "k)\n  }\n  connections {\n    r" + std::to_string(i) +
               ".p -> gnd\n  }\n}\n\n";
  }
  const std::string part = "part P {\n  params {\n    x: Ohm = ";
  const std::vector<std::pair<Rule, std::string>> texts = {
      // At the very end of the text.
      {Rule::file, "part A {"},
      {Rule::file, "part A {\n"},
      {Rule::file, "module Unfinished {\n"},
      {Rule::file, "use"},
      {Rule::file, "use a"},
      {Rule::file, "library {"},
      {Rule::file, "/// doc"},
      {Rule::file, "symbol S {\n  pins {\n"},
      {Rule::file, "bundle B("},
      {Rule::file, part},
      {Rule::file, part + "(1 +"},
      {Rule::file, "module M {\n  connections {\n    a.b -> "},
      {Rule::project_file, "project {\n  name: "},
      {Rule::project_file, "project {\n  name: \"x\"\n}\nmore"},
      // After, between and inside later modules.
      {Rule::file, modules + "module Unfinished {\n"},
      {Rule::file, modules + "}\n"},
      {Rule::file, modules + "module Late {\n  instances {\n    r: R(\n  }\n}\n"},
      {Rule::file, modules + "module Bad {\n  ! \n}\n" + modules},
      {Rule::file, modules + "/// doc\n\nmodule Blank {\n}\n"},
      // In strings and comments.
      {Rule::file, "use \"unterminated\n"},
      {Rule::file, "module M {\n  notes {\n    n: note \"open\n  }\n}\n"},
      {Rule::file, "module M {\n  notes {\n    n: note [ never closed } }\n"},
      {Rule::file, "module M {\n  notes {\n    n: note [ closed ] x\n  }\n}\n"},
      {Rule::file, "part A { // comment\n  pins {\n    a: input // more\n    b: inpt\n"},
      {Rule::file, "//// four slashes\nfoo"},
      {Rule::file, "part A {\n  symbol: s // a comment \"with a quote\n  pins:\n}\n"},
      // Line ends and characters.
      {Rule::file, "part A {}\nfoo"},
      {Rule::file, "part A {}\r\nx y\r\n"},
      {Rule::file, "part A {}\rpart B {}\rx"},
      {Rule::file, "part \xC3\xA9 {}"},
      {Rule::file, "\xEF\xBB\xBFpart A {}"},
  };
  const peg::Grammar& g = vorn_grammar();
  peg::ParseOptions interpreter;
  interpreter.compiled = false;
  peg::ParseOptions few_nodes;
  few_nodes.max_nodes = 3;
  peg::ParseOptions few_nodes_interpreter = few_nodes;
  few_nodes_interpreter.compiled = false;
  for (const auto& [entry, text] : texts) {
    const auto id = static_cast<peg::RuleId>(entry);
    const auto reference = g.parse(id, text, interpreter);
    ASSERT_TRUE(std::holds_alternative<peg::Error>(reference)) << text;
    const peg::Error& error = std::get<peg::Error>(reference);
    EXPECT_FALSE(error.too_deep || error.too_large) << text;
    EXPECT_TRUE(generated_error(entry, text) == error) << text;
    const auto result = g.parse(id, text);
    ASSERT_TRUE(std::holds_alternative<peg::Error>(result)) << text;
    EXPECT_TRUE(std::get<peg::Error>(result) == error) << text;
    EXPECT_EQ(peg::format_error(std::get<peg::Error>(result), g), peg::format_error(error, g));
    EXPECT_TRUE(g.parse(id, text, few_nodes) == g.parse(id, text, few_nodes_interpreter)) << text;
    if (entry == Rule::file) {
      RecordingSink sink;
      const auto handed = g.parse(id, text, peg::ParseOptions{}, sink);
      EXPECT_TRUE(std::holds_alternative<peg::Error>(handed) && std::get<peg::Error>(handed) == error)
          << text;
    }
  }
}

// Near the nesting bound the generated parser gives up in both forms rather than decide: the
// interpreter then parses the text, finds it too deep, or words its error, so `parse` agrees with
// it at every depth. Some texts are past the generated parser's reach and within the bound, both
// texts that parse and texts with a syntax error.
TEST(GrammarLimits, GeneratedParserGivesUpNearTheBound) {
  const peg::Grammar& g = vorn_grammar();
  peg::ParseOptions interpreter;
  interpreter.compiled = false;
  const auto file = static_cast<peg::RuleId>(Rule::file);
  const std::uint32_t reach = peg::kDefaultMaxDepth - g.impl().shortcut_margin;
  const std::string prefix = "part P {\n  params {\n    x: Ohm = ";
  bool parsed_past_reach = false;
  bool error_past_reach = false;
  for (std::size_t depth = 60; depth <= 85; ++depth) {
    const std::string closed = "1" + std::string(depth, ')');
    for (const std::string& tail : {closed + "\n  }\n}\n", closed + " x\n  }\n}\n",
                                    closed + "\n  }\n", std::string("1 +"), std::string("-")}) {
      const std::string text = prefix + std::string(depth, '(') + tail;
      const auto reference = g.parse(file, text, interpreter);
      ASSERT_TRUE(g.parse(file, text) == reference) << depth << " parentheses, then " << tail;
      peg::NodeList nodes;
      if (generated_parse(Rule::file, text, nodes, reach)) {
        EXPECT_TRUE(std::holds_alternative<peg::Tree>(reference)) << depth << ", " << tail;
      } else if (const auto worded = generated_error(Rule::file, text, reach)) {
        EXPECT_TRUE(std::holds_alternative<peg::Error>(reference) &&
                    *worded == std::get<peg::Error>(reference))
            << depth << ", " << tail;
      } else {
        const auto* error = std::get_if<peg::Error>(&reference);
        parsed_past_reach = parsed_past_reach || !error;
        error_past_reach = error_past_reach || (error && !error->too_deep);
      }
    }
  }
  EXPECT_TRUE(parsed_past_reach);
  EXPECT_TRUE(error_past_reach);
}

// A parse that hands over sets checkpoints between the file's items. After complete modules, an
// unfinished one is taken up where it begins: no attempt before it lies past it, so the records
// come from it alone, and they are those of a run from the start.
TEST(GrammarErrors, RecordingTakesUpAtTheLastCompleteItem) {
  std::string modules;
  for (int i = 0; i < 20; ++i)
    modules += "module M" + std::to_string(i) + " {\n  instances {\n    r: R\n  }\n}\n";
  const std::string text = modules + "module Unfinished {\n  instances {\n    r: R(\n";
  const auto file = static_cast<peg::RuleId>(Rule::file);
  peg::NodeList nodes;
  DroppingSink sink;
  peg::Resume resume;
  ASSERT_FALSE(generated_parse(Rule::file, text, nodes, peg::kDefaultMaxDepth, &sink, &resume));
  EXPECT_NE(resume.item, 0u);
  EXPECT_EQ(resume.position, modules.size());
  EXPECT_EQ(resume.reach, modules.size());
  peg::Error error;
  ASSERT_TRUE(vorn_compiled_attempts(file, text, peg::kDefaultMaxDepth, resume, error));
  EXPECT_GT(error.position, resume.reach);
  peg::ParseOptions interpreter;
  interpreter.compiled = false;
  const auto reference = vorn_grammar().parse(file, text, interpreter);
  ASSERT_TRUE(std::holds_alternative<peg::Error>(reference));
  EXPECT_TRUE(std::get<peg::Error>(reference) == error);
}

}  // namespace
}  // namespace vorn
