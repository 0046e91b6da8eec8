// The engine's matching, node and attempt-record semantics, pinned on tiny grammars.
#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <string>
#include <string_view>

#include "peg/peg.hpp"
#include "text/utf8.hpp"

namespace vorn::peg {
namespace {

// A grammar made of `rules`, with the usual skip rules appended after them.
std::unique_ptr<Grammar> load_with_skip(const std::string& rules) {
  std::size_t n = 0;
  for (std::size_t at = 0; (at = rules.find('\n', at)) != std::string::npos; ++at) ++n;
  std::string text = rules + "`WHITESPACE` (" + std::to_string(n) +
                     ", silent atomic) = \" \" | TAB\n`COMMENT` (" + std::to_string(n + 1) +
                     ", silent atomic) = \"#\" (!LF ANY)*\n";
  std::string problem;
  auto g = Grammar::load(text, problem);
  EXPECT_TRUE(g) << problem;
  return g;
}

std::unique_ptr<Grammar> load_plain(const std::string& rules) {
  std::string problem;
  auto g = Grammar::load(rules, problem);
  EXPECT_TRUE(g) << problem;
  return g;
}

// "rule[start,end](children)" for every top node, children in order.
std::string show(const Grammar& g, const Tree& t, std::uint32_t from, std::uint32_t to) {
  std::string out;
  for (std::uint32_t i = from; i < to; i = t.nodes[i].next) {
    const Node& n = t.nodes[i];
    if (!out.empty()) out += " ";
    out += std::string(g.rule_name(n.rule)) + "[" + std::to_string(n.start()) + "," +
           std::to_string(n.end()) + "]";
    if (i + 1 < n.next) out += "(" + show(g, t, i + 1, n.next) + ")";
  }
  return out;
}

// The tree, or "error@P expected [...] unexpected [...]".
std::string run(const Grammar& g, std::string_view entry, std::string_view text,
                const ParseOptions& options = {}) {
  auto rule = g.find_rule(entry);
  EXPECT_TRUE(rule);
  auto result = g.parse(*rule, text, options);
  if (auto* t = std::get_if<Tree>(&result))
    return show(g, *t, 0, static_cast<std::uint32_t>(t->nodes.size()));
  const Error& e = std::get<Error>(result);
  if (e.too_deep) return "too deep@" + std::to_string(e.position);
  if (e.too_large) return "too large@" + std::to_string(e.position);
  std::string out = "error@" + std::to_string(e.position) + " expected [";
  for (std::size_t i = 0; i < e.expected.size(); ++i)
    out += (i ? " " : "") + std::string(g.rule_name(e.expected[i]));
  out += "] unexpected [";
  for (std::size_t i = 0; i < e.unexpected.size(); ++i)
    out += (i ? " " : "") + std::string(g.rule_name(e.unexpected[i]));
  return out + "]";
}

struct Case {
  const char* entry;
  const char* text;
  const char* want;
};

// Runs each case with and without the shortcuts: both must give `want`.
void check(const Grammar& g, std::initializer_list<Case> cases, ParseOptions options = {}) {
  ParseOptions slow = options;
  slow.first_sets = false;
  for (const Case& c : cases) {
    EXPECT_EQ(run(g, c.entry, c.text, options), c.want) << c.entry << " on \"" << c.text << "\"";
    EXPECT_EQ(run(g, c.entry, c.text, slow), c.want) << "(no shortcuts) " << c.entry << " on \""
                                                     << c.text << "\"";
  }
}

TEST(EngineSkip, RunsBetweenItemsOnlyAndStaysBeforeAnAbsentLastItem) {
  auto g = load_with_skip(
      "`seq` (0, normal) = \"a\" \"b\"\n"
      "`opt_last` (1, normal) = \"a\" \"b\"?\n"
      "`star_last` (2, normal) = \"a\" \"x\"*\n"
      "`star_only` (3, normal) = \"x\"*\n"
      "`plus_only` (4, normal) = \"x\"+\n"
      "`count` (5, normal) = \"x\"{3}\n"
      "`after_not` (6, normal) = !\"y\" \"x\"\n"
      "`atomic_seq` (7, atomic) = \"a\" \"b\"\n");
  check(*g, {
                {"seq", "a b", "seq[0,3]"},
                {"seq", "a # note\n", "error@0 expected [seq] unexpected []"},
                {"seq", "a#c\tb", "error@0 expected [seq] unexpected []"},
                {"seq", "a #c", "error@0 expected [seq] unexpected []"},
                {"seq", " a b", "error@0 expected [seq] unexpected []"},  // no skip at the start
                {"seq", "a b ", "seq[0,3]"},                               // nor at the end
                {"opt_last", "a b", "opt_last[0,3]"},
                {"opt_last", "a  c", "opt_last[0,3]"},  // the skip before the absent "b" stays
                {"opt_last", "a #x", "opt_last[0,4]"},
                {"star_last", "a x x", "star_last[0,5]"},
                {"star_last", "a x x ", "star_last[0,5]"},  // the skip before a failed repetition goes
                {"star_last", "a ", "star_last[0,2]"},
                {"star_only", "x x  x!", "star_only[0,6]"},
                {"star_only", " x", "star_only[0,0]"},
                {"plus_only", "x ", "plus_only[0,2]"},  // skip after the first x stays
                {"plus_only", "x x y", "plus_only[0,3]"},
                {"plus_only", "x\tx\t#c", "plus_only[0,3]"},
                {"count", "x x\tx x", "count[0,5]"},
                {"count", "x x", "error@0 expected [count] unexpected []"},
                {"after_not", "  x", "after_not[0,3]"},  // the skip runs after the lookahead
                {"after_not", "y x", "error@0 expected [after_not] unexpected []"},
                {"atomic_seq", "ab", "atomic_seq[0,2]"},
                {"atomic_seq", "a b", "error@0 expected [atomic_seq] unexpected []"},
            });
  // The skip between a lookahead and the next item.
  auto h = load_with_skip("`r` (0, normal) = \"a\" !\"z\" \"x\"\n");
  check(*h, {{"r", "a x", "r[0,3]"}, {"r", "a  z", "error@0 expected [r] unexpected []"}});
}

TEST(EngineKinds, AtomicSilentAndNodes) {
  auto g = load_with_skip(
      "`outer` (0, normal) = `pair` `tok`\n"
      "`pair` (1, normal) = `leaf` `leaf`\n"
      "`leaf` (2, normal) = \"x\"\n"
      "`tok` (3, atomic) = `pair` \"!\"\n"
      "`quiet` (4, silent) = `leaf` `leaf`\n"
      "`via_quiet` (5, normal) = \"<\" `quiet` \">\"\n"
      "`quiet_atomic` (6, silent atomic) = `pair`\n"
      "`via_quiet_atomic` (7, normal) = \"<\" `quiet_atomic` \">\"\n"
      "`tok_user` (8, normal) = `tok` `tok`\n");
  check(*g, {
                // atomic mode reaches into called rules: no skip, no nodes inside `tok`
                {"outer", "x x xx!", "outer[0,7](pair[0,3](leaf[0,1] leaf[2,3]) tok[4,7])"},
                {"outer", "x x x x!", "error@4 expected [tok] unexpected []"},
                // a silent rule's nodes go to the enclosing node
                {"via_quiet", "< x x >", "via_quiet[0,7](leaf[2,3] leaf[4,5])"},
                {"via_quiet_atomic", "<xx>", "via_quiet_atomic[0,4]"},
                {"via_quiet_atomic", "<x x>", "error@0 expected [via_quiet_atomic] unexpected []"},
                // an atomic rule is recorded in its caller's mode
                {"tok_user", "xx! x!", "error@4 expected [tok] unexpected []"},
                {"tok_user", "xx! y", "error@4 expected [tok] unexpected []"},
                // a failing silent rule is not recorded, its inner rules are
                {"via_quiet", "< x y", "error@4 expected [leaf] unexpected []"},
            });
}

TEST(EngineAttempts, StepsOneToSeven) {
  auto g = load_with_skip(
      "`top` (0, normal) = `wrap`\n"
      "`wrap` (1, normal) = `leaf`\n"
      "`leaf` (2, normal) = \"x\"\n"
      "`two` (3, normal) = `l1` | `l2`\n"
      "`l1` (4, normal) = \"a\"\n"
      "`l2` (5, normal) = \"b\"\n"
      "`top2` (6, normal) = `two`\n"
      "`back` (7, normal) = (`p` | \"a\") `r`\n"
      "`p` (8, normal) = \"a\" `q`\n"
      "`q` (9, normal) = \"b\"\n"
      "`r` (10, normal) = \"z\"\n"
      "`later` (11, normal) = `l1` `l2` | `l1` `q` `q`\n"
      "`ends` (12, normal) = `l1`* `l2`\n");
  check(*g, {
                // exactly one inner attempt at the rule's start stands for the rule, transitively
                {"top", "y", "error@0 expected [leaf] unexpected []"},
                // two inner attempts are replaced by the rule itself
                {"two", "c", "error@0 expected [two] unexpected []"},
                {"top2", "c", "error@0 expected [two] unexpected []"},
                // records survive backtracking: q failed at 1 although "a" then matched
                {"back", "ac", "error@1 expected [q r] unexpected []"},
                // a further attempt position clears what was recorded before
                {"later", "a b", "later[0,3](l1[0,1] l2[2,3])"},
                {"later", "a c", "error@2 expected [l2 q] unexpected []"},
                {"later", "a b c", "later[0,3](l1[0,1] l2[2,3])"},
                // a repetition's failed attempt stays recorded next to the failure after it
                {"ends", "a a c", "error@4 expected [l1 l2] unexpected []"},
            });
}

TEST(EngineLookahead, ModesAndRecords) {
  auto g = load_with_skip(
      "`neg` (0, silent) = !`kw` `ident` | `num`\n"
      "`kw` (1, normal) = \"if\"\n"
      "`ident` (2, normal) = 'a'..'z'+\n"
      "`num` (3, normal) = '0'..'9'\n"
      "`pos` (4, normal) = &`kw` `ident`\n"
      "`double` (5, silent) = !!`kw` `ident`\n"
      "`neg_normal` (6, normal) = !`kw` `ident`\n"
      "`neg_fail` (7, normal) = !`num` `ident`\n");
  check(*g, {
                // a rule that succeeds under negative lookahead goes to the unexpected list
                {"neg", "if", "error@0 expected [num] unexpected [kw]"},
                {"neg", "abc", "ident[0,3]"},
                // no node is made inside a lookahead
                {"pos", "if", "pos[0,2](ident[0,2])"},
                {"pos", "ab", "error@0 expected [kw] unexpected []"},
                // negation of negation is positive
                {"double", "ab", "error@0 expected [kw] unexpected []"},
                {"double", "if", "ident[0,2]"},
                // the one unexpected attempt stands for the failed rule
                {"neg_normal", "if", "error@0 expected [] unexpected [kw]"},
                // a rule failing under negative lookahead is not recorded: `ident` stands alone
                {"neg_fail", "!", "error@0 expected [ident] unexpected []"},
            });
  auto e = g->parse(*g->find_rule("neg"), "if");
  EXPECT_EQ(format_error(std::get<Error>(e), *g),
            " --> 1:1\n  |\n1 | if\n  | ^---\n  |\n  = unexpected kw; expected num");
  auto only = g->parse(*g->find_rule("neg_normal"), "if");
  EXPECT_EQ(format_error(std::get<Error>(only), *g),
            " --> 1:1\n  |\n1 | if\n  | ^---\n  |\n  = unexpected kw");
}

TEST(EngineMatching, ChoiceCommitsAndTerminals) {
  auto g = load_plain(
      "`dir` (0, normal) = (\"in\" | \"inout\") \"!\"\n"
      "`greek` (1, normal) = 'α'..'ω'+\n"
      "`any2` (2, normal) = ANY ANY\n"
      "`start` (3, normal) = \"a\"? START \"b\"\n"
      "`cls` (4, normal) = (DIGIT | ALPHA | \"_\")+ HEXDIGIT{2}\n"
      "`tab` (5, normal) = TAB QUOTE CR LF\n"
      "`eoi` (6, normal) = !ANY\n"
      "`empty_lit` (7, normal) = \"\" \"x\"\n");
  check(*g, {
                {"dir", "in!", "dir[0,3]"},
                {"dir", "inout!", "error@0 expected [dir] unexpected []"},  // "in" committed
                {"greek", "αβω", "greek[0,6]"},
                {"greek", "αz", "greek[0,2]"},
                {"any2", "é€", "any2[0,5]"},
                {"any2", "x", "error@0 expected [any2] unexpected []"},
                {"start", "b", "start[0,1]"},
                {"start", "ab", "error@0 expected [start] unexpected []"},
                {"cls", "a_9ff", "error@0 expected [cls] unexpected []"},  // + is greedy
                {"tab", "\t\"\r\n", "tab[0,4]"},
                {"eoi", "", "eoi[0,0]"},
                {"eoi", "x", "error@0 expected [eoi] unexpected []"},
                {"empty_lit", "x", "empty_lit[0,1]"},
            });
}

TEST(EngineMatching, MalformedUtf8NeverReadsPastTheEnd) {
  auto g = load_plain("`chars` (0, normal) = ANY* \"!\"?\n`range` (1, normal) = 'α'..'ω'\n");
  // Each text is copied into a buffer of exactly its size so that ASan sees any overread.
  for (std::string text : {std::string("\xE2\x82"), std::string("a\xF0\x9F\x98"),
                           std::string("\xC3"), std::string("\xFF\xFE"),
                           std::string("\x80\x80x"), std::string("\xCE")}) {
    auto buffer = std::make_unique<char[]>(text.size());
    std::copy(text.begin(), text.end(), buffer.get());
    std::string_view view(buffer.get(), text.size());
    auto all = g->parse(0, view);
    ASSERT_TRUE(std::holds_alternative<Tree>(all));
    EXPECT_EQ(std::get<Tree>(all).nodes[0].end(), text.size());
    auto one = g->parse(1, view);
    ASSERT_TRUE(std::holds_alternative<Error>(one));
  }
}

// `(!L ANY)*` runs as a search where no skip comes between its attempts: in atomic rules, and in
// any rule of a grammar without skip rules. Repeated openers without a closer, openers before a
// closer, multi-byte characters and lookahead must read as a character-by-character run does.
TEST(EngineScan, ClosingLiteralSearchMatchesTheCharacterRun) {
  auto g = load_with_skip(
      "`doc` (0, normal) = (`block` | `word`)* !ANY\n"
      "`block` (1, atomic) = \"/*\" (!\"*/\" ANY)* \"*/\"\n"
      "`word` (2, normal) = \"/\" | \"*\" | 'a'..'z' | \"\xC3\xA9\"\n"
      "`peek` (3, normal) = &(\"<\" (!\">\" ANY)* \">\") \"<\"\n"
      "`open` (4, normal) = (!\"*/\" ANY)* \"*/\"\n");
  check(*g, {
                {"doc", "/*a*/", "doc[0,5](block[0,5])"},
                {"doc", "/**/ /*\xC3\xA9*/", "doc[0,11](block[0,4] block[5,11])"},
                {"doc", "/*/*", "doc[0,4](word[0,1] word[1,2] word[2,3] word[3,4])"},
                {"doc", "/* /*a*/", "doc[0,8](block[0,8])"},
                {"doc", "/*a/*", "doc[0,5](word[0,1] word[1,2] word[2,3] word[3,4] word[4,5])"},
                {"doc", "/*\xC3\xA9", "doc[0,4](word[0,1] word[1,2] word[2,4])"},
                {"peek", "<a>", "peek[0,1]"},
                {"peek", "<a", "error@0 expected [peek] unexpected []"},
                // Not atomic: the skip runs between attempts, so no search.
                {"open", "ab */", "open[0,5]"},
                {"open", "ab", "error@0 expected [open] unexpected []"},
            });
  auto plain = load_plain("`scan` (0, normal) = (!\"*/\" ANY)* \"*/\" (!\"*/\" ANY)*\n");
  check(*plain, {
                    {"scan", "a*/b*", "scan[0,5]"},
                    {"scan", "\xC3\xA9 */", "scan[0,5]"},
                    {"scan", "a*", "error@0 expected [scan] unexpected []"},
                });
}

TEST(EngineDepth, DeepNestingEndsInAnError) {
  auto g = load_plain("`e` (0, normal) = \"(\" `e` \")\" | \"x\"\n");
  ParseOptions bounded;
  bounded.max_depth = 50;
  EXPECT_EQ(run(*g, "e", std::string(49, '(') + "x" + std::string(49, ')'), bounded).substr(0, 5),
            "e[0,9");
  EXPECT_EQ(run(*g, "e", std::string(60, '(') + "x" + std::string(60, ')'), bounded),
            "too deep@50");
  auto deep = g->parse(0, std::string(100000, '('));
  ASSERT_TRUE(std::holds_alternative<Error>(deep));
  const Error& e = std::get<Error>(deep);
  EXPECT_TRUE(e.too_deep);
  EXPECT_EQ(e.position, kDefaultMaxDepth);
  EXPECT_EQ(e.column, kDefaultMaxDepth + 1);
  std::string text = format_error(e, *g);
  EXPECT_EQ(text.substr(text.rfind('\n') + 1), "  = nesting too deep");
}

// Each shortcut stands for rule calls that a plain run makes one or more levels deeper: near the
// bound it must give way, so that the bound is hit at the same place either way.
TEST(EngineDepth, ShortcutsHitTheBoundWhereAPlainRunDoes) {
  struct Bounded {
    const char* rules;
    const char* text;
    std::uint32_t max_depth;
    const char* want;
  };
  const char* memo =  // `w` is replayed inside `u`, one level deeper than where it first ran
      "`top` (0, normal) = `b` \"x\" | `w` \"q\" | `u`\n`w` (1, normal) = `b` \"y\"\n"
      "`b` (2, normal) = `c`\n`c` (3, normal) = `d`\n`d` (4, normal) = \"z\"\n`u` (5, normal) = `w`\n";
  const Bounded cases[] = {
      // a call answered from the first sets (`x` fails at "y" one level further down)
      {"`top` (0, normal) = \"(\" `top` \")\" | `x`\n`x` (1, normal) = \"x\"\n", "((y))", 3,
       "too deep@2"},
      {"`top` (0, normal) = \"(\" `top` \")\" | `x`\n`x` (1, normal) = \"x\"\n", "((y))", 4,
       "error@2 expected [x] unexpected []"},
      // a character loop over a silent rule
      {"`top` (0, normal) = `s`*\n`s` (1, silent) = \"a\"\n", "aa", 1, "too deep@0"},
      {"`top` (0, normal) = `s`*\n`s` (1, silent) = \"a\"\n", "aa", 2, "top[0,2]"},
      // the skip between items, whose rule calls fail at once
      {"`top` (0, normal) = \"a\" \"b\"\n`WHITESPACE` (1, silent atomic) = \" \"\n", "ab", 1,
       "too deep@1"},
      {"`top` (0, normal) = \"a\" \"b\"\n`WHITESPACE` (1, silent atomic) = \" \"\n", "ab", 2,
       "top[0,2]"},
      // a memo replay
      {memo, "zy", 5, "too deep@0"},
      {memo, "zy", 6, "top[0,2](u[0,2](w[0,2](b[0,1](c[0,1](d[0,1])))))"},
  };
  for (const Bounded& c : cases) {
    auto g = load_plain(c.rules);
    ParseOptions options;
    options.max_depth = c.max_depth;
    check(*g, {{"top", c.text, c.want}}, options);
  }
}

// The flat tree indexes nodes with 32 bits: a parse that would outgrow the node bound ends in an
// error instead of wrapping.
TEST(EngineLimits, NodeBoundEndsTheParse) {
  auto g = load_plain("`top` (0, normal) = `x`* `x`?\n`x` (1, normal) = \"a\"\n");
  ParseOptions options;
  options.max_nodes = 3;
  check(*g, {{"top", "aa", "top[0,2](x[0,1] x[1,2])"}, {"top", "aaa", "too large@2"}}, options);
  auto e = g->parse(0, "aaa", options);
  std::string text = format_error(std::get<Error>(e), *g);
  EXPECT_EQ(text.substr(text.rfind('\n') + 1), "  = text too large");
}

// Offsets keep all their bits up to the text bound; a longer text is refused before the parse
// starts instead of getting a tree with cut offsets.
TEST(EngineLimits, OffsetsReachTheTextBoundAndLongerTextsEndTheParse) {
  for (std::uint64_t at : {std::uint64_t{0xFFFFFFFF}, std::uint64_t{1} << 32,
                           std::uint64_t{0x12'3456'789A}, kMaxText}) {
    Node n(7, 9, at, kMaxText - at);
    EXPECT_EQ(n.start(), at);
    EXPECT_EQ(n.end(), kMaxText - at);
    n.set_end(at);
    EXPECT_EQ(n, Node(7, 9, at, at));
  }
  auto g = load_plain("`top` (0, normal) = `x`*\n`x` (1, normal) = \"a\"\n");
  ParseOptions options;
  options.max_text = 3;
  check(*g, {{"top", "aaa", "top[0,3](x[0,1] x[1,2] x[2,3])"}, {"top", "aaaa", "too large@3"}},
        options);
  EXPECT_EQ(format_error(std::get<Error>(g->parse(0, "a\naaa", options)), *g),
            " --> 2:2\n  |\n2 | aaa\n  |  ^---\n  |\n  = text too large");
}

TEST(EngineErrors, StandardTextLists) {
  auto g = load_plain(
      "`a` (0, silent) = `b` | `c` | `d` | `e`\n`b` (1, normal) = \"b\"\n`c` (2, normal) = \"c\"\n"
      "`d` (3, normal) = \"d\"\n`e` (4, normal) = \"e\"\n`pair` (5, silent) = `b` | `c`\n");
  auto four = g->parse(0, "z");
  EXPECT_EQ(format_error(std::get<Error>(four), *g),
            " --> 1:1\n  |\n1 | z\n  | ^---\n  |\n  = expected b, c, d, or e");
  auto two = g->parse(5, "z");
  EXPECT_EQ(format_error(std::get<Error>(two), *g),
            " --> 1:1\n  |\n1 | z\n  | ^---\n  |\n  = expected b or c");
  Error none;
  none.source_line = "x";
  EXPECT_EQ(format_error(none, *g), " --> 1:1\n  |\n1 | x\n  | ^---\n  |\n  = unknown parsing error");
}

TEST(EnginePositions, LineColumnAndShownLine) {
  struct P {
    const char* text;
    std::uint64_t pos, line, column;
    const char* shown;
  };
  const P cases[] = {
      {"ab\ncd", 4, 2, 2, "cd"},
      {"ab\r\ncd", 5, 2, 2, "cd"},
      {"ab\r\ncd", 3, 2, 1, "ab\xE2\x90\x8D\xE2\x90\x8A"},  // between CR and LF: next line
      {"ab\r\ncd", 2, 1, 3, "ab\xE2\x90\x8D\xE2\x90\x8A"},
      {"a\rb\rc", 4, 1, 5, "abc"},
      {"\xC3\xA9\xE2\x82\xAC!", 5, 1, 3, "\xC3\xA9\xE2\x82\xAC!"},
      {"x\n", 2, 2, 1, ""},
      {"", 0, 1, 1, ""},
      {"a\nb\n", 1, 1, 2, "a\xE2\x90\x8A"},
      {"a\r\r\nb", 3, 2, 1, "a\xE2\x90\x8D\xE2\x90\x8D\xE2\x90\x8A"},  // CR, then CR LF
      {"\xE2\x82\nab", 4, 2, 2, "ab"},  // a cut character before a line feed
      {"\xC3\xA9x", 1, 1, 2, "\xC3\xA9x"},  // inside a character
      {"ab", 9, 1, 3, "ab"},               // past the end
  };
  for (const P& c : cases) {
    Position p = locate(c.text, c.pos);
    EXPECT_EQ(p.line, c.line) << c.text;
    EXPECT_EQ(p.column, c.column) << c.text;
    EXPECT_EQ(shown_line(c.text, c.pos), c.shown) << c.text;
  }
}

// Line and column counted character by character from the start of the text, as the standard
// text defines them, against `locate` on random texts of line ends and whole, cut and stray
// multi-byte characters, at every position.
TEST(EnginePositions, LocateCountsAsCharacterSteps) {
  auto stepped = [](std::string_view text, std::size_t target) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    Position out;
    for (std::size_t i = 0; i < target;) {
      if (p[i] == '\n' || (p[i] == '\r' && i + 1 < text.size() && p[i + 1] == '\n')) {
        ++out.line;
        out.column = 1;
        i += p[i] == '\n' ? 1 : 2;
      } else {
        ++out.column;
        i += utf8_char_length(p + i, text.size() - i);
      }
    }
    return out;
  };
  static const std::string pieces[] = {"a", "\r", "\n", "\r\n", "\xC3\xA9", "\xE2\x82\xAC",
                                       "\xE2\x82", "\x82", "\xF0"};
  std::mt19937 rng(5);
  for (int round = 0; round < 300; ++round) {
    std::string text;
    for (int n = static_cast<int>(rng() % 12); n > 0; --n) text += pieces[rng() % std::size(pieces)];
    for (std::size_t at = 0; at <= text.size(); ++at) {
      const Position want = stepped(text, at);
      const Position got = locate(text, at);
      ASSERT_EQ(got.line, want.line) << at << " in \"" << text << "\"";
      ASSERT_EQ(got.column, want.column) << at << " in \"" << text << "\"";
    }
  }
}

TEST(EngineLoad, RejectsMalformedGrammars) {
  const char* bad[] = {
      "`a` (1, normal) = \"x\"\n",                         // numbers must run from 0
      "`a` (0, normal) = `b`\n",                           // unknown rule
      "`a` (0, loud) = \"x\"\n",                           // unknown kind
      "`a` (0, normal) = (\"x\"\n",                        // unclosed group
      "`a` (0, normal) = \"x\n",                           // unterminated literal
      "`a` (0, normal) = 'b'..'a'\n",                      // empty range
      "`a` (0, normal) =\n",                               // empty expression
      "`a` (0, normal) = \"x\"\n`a` (1, normal) = \"y\"\n",  // defined twice
      "a (0, normal) = \"x\"\n",                           // header without backticks
      "",
  };
  for (const char* text : bad) {
    std::string problem;
    EXPECT_FALSE(Grammar::load(text, problem)) << text;
    EXPECT_FALSE(problem.empty()) << text;
  }
  auto g = load_plain("`a` (0, normal) = \"x\"\n\n`b_2` (1, silent atomic) = `a`\r\n");
  ASSERT_TRUE(g);
  EXPECT_EQ(g->rule_count(), 2u);
  EXPECT_EQ(g->rule_kind(1), RuleKind::SilentAtomic);
  EXPECT_EQ(g->find_rule("b_2"), RuleId{1});
  EXPECT_FALSE(g->find_rule("c"));
}

}  // namespace
}  // namespace vorn::peg
