// The first-set shortcuts, character loops and the memo must never change a result, nor where a
// nesting bound is hit: random small grammars (every rule kind, lookaheads, skip rules of any
// kind) over random texts under small bounds, compared with plain interpretation.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "peg/peg.hpp"

namespace vorn::peg {
namespace {

class RandomGrammar {
 public:
  // With `scans`, some atoms are scans to a closing literal, `(!L ANY)*`, with or without L after.
  explicit RandomGrammar(unsigned seed, bool scans = false) : rng_(seed), scans_(scans) {}

  std::string make() {
    const int n = 3 + pick(5);
    static const char* kinds[] = {"normal", "atomic", "silent", "silent atomic"};
    std::string out;
    for (int r = 0; r < n; ++r) {
      std::string name = "r" + std::to_string(r);
      if (r == n - 1 && pick(2)) name = "WHITESPACE";
      if (r == n - 2 && pick(2)) name = "COMMENT";
      out += "`" + name + "` (" + std::to_string(r) + ", " + kinds[pick(4)] + ") = " +
             expr(n, 3) + "\n";
    }
    return out;
  }

 private:
  int pick(int n) { return static_cast<int>(rng_() % static_cast<unsigned>(n)); }

  std::string atom(int rules, int depth) {
    if (scans_ && pick(4) == 0) {
      static const char* closers[] = {"\"ab\"", "\"/\"", "LF", "\"b/\""};
      const std::string closer = closers[pick(4)];
      return "(!" + closer + " ANY)*" + (pick(2) ? " " + closer : "");
    }
    switch (pick(depth > 0 ? 9 : 6)) {
      case 0: return "\"a\"";
      case 1: return "\"ab\"";
      case 2: return pick(2) ? "\" \"" : "\"/\"";
      case 3: return pick(2) ? "'a'..'b'" : "ANY";
      case 4: return pick(3) ? "LF" : "START";
      case 5: return "`r" + std::to_string(pick(rules - 2)) + "`";
      default: return "(" + expr(rules, depth - 1) + ")";
    }
  }

  std::string item(int rules, int depth) {
    std::string a = atom(rules, depth);
    switch (pick(10)) {
      case 0: a += "?"; break;
      case 1: a += "*"; break;
      case 2: a += "+"; break;
      case 3: a += "{" + std::to_string(pick(3)) + "}"; break;
      default: break;
    }
    switch (pick(8)) {
      case 0: return "!" + a;
      case 1: return "&" + a;
      default: return a;
    }
  }

  std::string expr(int rules, int depth) {
    std::string out;
    const int alts = 1 + pick(3);
    for (int a = 0; a < alts; ++a) {
      if (a) out += " | ";
      const int items = 1 + pick(3);
      for (int i = 0; i < items; ++i) out += (i ? " " : "") + item(rules, depth);
    }
    return out;
  }

  std::mt19937 rng_;
  bool scans_;
};

std::string describe(const std::variant<Tree, Error>& r) {
  std::string out;
  if (auto* t = std::get_if<Tree>(&r)) {
    for (const Node& n : t->nodes)
      out += std::to_string(n.rule) + ":" + std::to_string(n.start()) + "-" +
             std::to_string(n.end()) + "/" + std::to_string(n.next) + " ";
    return out;
  }
  const Error& e = std::get<Error>(r);
  out = e.too_deep ? "too deep@" : "error@" + std::to_string(e.position) + " +";
  for (RuleId x : e.expected) out += " " + std::to_string(x);
  out += " -";
  for (RuleId x : e.unexpected) out += " " + std::to_string(x);
  return out;
}

// Parses `grammars` random grammars over random texts from `alphabet`, with and without the
// shortcuts, and expects equal results.
void compare_random(bool scans, const std::string& alphabet, int grammars) {
  std::mt19937 texts(99);
  int loaded = 0;
  for (unsigned seed = 1; loaded < grammars; ++seed) {
    std::string rules = RandomGrammar(seed, scans).make();
    std::string problem;
    auto g = Grammar::load(rules, problem);
    ASSERT_TRUE(g) << problem << "\n" << rules;
    ++loaded;
    ParseOptions fast;
    fast.max_depth = 2 + seed % 12;
    ParseOptions plain = fast;
    plain.first_sets = false;
    for (int t = 0; t < 30; ++t) {
      std::string text;
      for (int len = static_cast<int>(texts() % 16); len > 0; --len) text += alphabet[texts() % alphabet.size()];
      for (RuleId entry = 0; entry < 2; ++entry) {
        ASSERT_EQ(describe(g->parse(entry, text, fast)), describe(g->parse(entry, text, plain)))
            << "grammar:\n" << rules << "entry r" << entry << " text \"" << text << "\" bound "
            << fast.max_depth;
      }
    }
  }
}

TEST(EngineRandom, ShortcutsAgreeWithPlainInterpretation) {
  compare_random(false, "ab /\nx", 120);
}

// Scans searched for their closing literal, among multi-byte and broken characters.
TEST(EngineRandom, ScansAgreeWithPlainInterpretation) {
  compare_random(true, "ab /\nx\xC3\xA9\xE2", 120);
}

}  // namespace
}  // namespace vorn::peg
