// Loader and interpreter of rule-line grammars.
//
// Rule lines compile into a flat vector of ops (children referenced by index). The matcher walks
// them recursively; repetitions are loops, so only nesting through rule calls deepens the stack,
// and that is bounded by `ParseOptions::max_depth`.
//
// Speed comes from shortcuts that never change a result (`ParseOptions::first_sets` switches them
// off, for comparison):
// - a static "first byte" analysis: for every rule the set of lookahead bytes (plus end of text)
//   at which its body could do anything other than fail without consuming. At any other byte the
//   call is answered without running the body, applying exactly the attempt records that running
//   it would have left (see `Analyser`);
// - tight loops for repetitions whose item takes single ASCII bytes, and for the skip's whitespace;
// - a small memo of successful calls that recorded nothing (see `Matcher::Memo`);
// - scans to a closing literal: `(!L ANY)*` without a skip inside runs as one search for L, and
//   each parse remembers per scan where L was last found or from where it is known to be absent,
//   so a text with many openers and no closer (a block comment opened inside every string) costs
//   linear time, not quadratic.
// Each stands for rule calls that a plain run makes; near the nesting bound they give way, so the
// bound is hit exactly where a plain run hits it (see `shortcut_margin`).
#include "peg/peg.hpp"
#include "peg/program.hpp"


#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <utility>

#include "text/utf8.hpp"

namespace vorn::peg {
namespace {

enum class Lookahead : std::uint8_t { None, Positive, Negative };

// Thrown out of the matcher when a parse hits the nesting bound; `parse` turns it into the error.
struct TooDeep {
  std::uint64_t position;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Loading

namespace {

class LineParser {
 public:
  LineParser(std::string_view text, Grammar::Impl& g, const std::vector<std::string>& names,
             std::string& problem)
      : s_(text), g_(g), names_(names), problem_(problem) {}

  bool expression(std::uint32_t& out) {
    if (!choice(out)) return false;
    ws();
    if (i_ != s_.size()) return fail("unexpected text");
    return true;
  }

 private:
  bool fail(const std::string& what) {
    if (problem_.empty()) problem_ = what + " at column " + std::to_string(i_ + 1);
    return false;
  }
  void ws() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t')) ++i_;
  }
  bool peek(char c) {
    ws();
    return i_ < s_.size() && s_[i_] == c;
  }
  std::uint32_t push(Op op, std::uint32_t a = 0, std::uint32_t b = 0) {
    g_.ops.push_back({op, a, b});
    return static_cast<std::uint32_t>(g_.ops.size() - 1);
  }
  std::uint32_t group(Op op, const std::vector<std::uint32_t>& items) {
    auto first = static_cast<std::uint32_t>(g_.kids.size());
    g_.kids.insert(g_.kids.end(), items.begin(), items.end());
    return push(op, first, static_cast<std::uint32_t>(items.size()));
  }

  bool choice(std::uint32_t& out) {
    std::vector<std::uint32_t> alts;
    std::uint32_t one;
    if (!sequence(one)) return false;
    alts.push_back(one);
    while (peek('|')) {
      ++i_;
      if (!sequence(one)) return false;
      alts.push_back(one);
    }
    out = alts.size() == 1 ? alts[0] : group(Op::Choice, alts);
    return true;
  }

  bool starts_item() {
    ws();
    if (i_ >= s_.size()) return false;
    char c = s_[i_];
    return c != '|' && c != ')';
  }

  bool sequence(std::uint32_t& out) {
    std::vector<std::uint32_t> items;
    while (starts_item()) {
      std::uint32_t one;
      if (!prefixed(one)) return false;
      items.push_back(one);
    }
    if (items.empty()) return fail("empty expression");
    out = items.size() == 1 ? items[0] : group(Op::Seq, items);
    return true;
  }

  bool prefixed(std::uint32_t& out) {
    ws();
    if (i_ < s_.size() && (s_[i_] == '!' || s_[i_] == '&')) {
      Op op = s_[i_] == '!' ? Op::Not : Op::And;
      ++i_;
      std::uint32_t inner;
      if (!prefixed(inner)) return false;
      out = push(op, inner);
      return true;
    }
    return postfixed(out);
  }

  bool postfixed(std::uint32_t& out) {
    if (!primary(out)) return false;
    for (;;) {
      if (i_ >= s_.size()) return true;  // postfix operators follow their operand directly
      char c = s_[i_];
      if (c == '?') {
        ++i_;
        out = push(Op::Opt, out);
      } else if (c == '*') {
        ++i_;
        out = push(Op::Star, out);
      } else if (c == '+') {
        ++i_;
        out = push(Op::Plus, out);
      } else if (c == '{') {
        ++i_;
        std::uint32_t n = 0;
        std::size_t digits = 0;
        while (i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9' && digits < 6) {
          n = n * 10 + static_cast<std::uint32_t>(s_[i_] - '0');
          ++i_;
          ++digits;
        }
        if (digits == 0 || i_ >= s_.size() || s_[i_] != '}') return fail("bad repetition count");
        ++i_;
        out = push(Op::Repeat, out, n);
      } else {
        return true;
      }
    }
  }

  bool word(std::string_view w) {
    if (s_.substr(i_, w.size()) != w) return false;
    std::size_t j = i_ + w.size();
    if (j < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[j])) || s_[j] == '_'))
      return false;
    i_ = j;
    return true;
  }

  std::uint32_t set_op(std::initializer_list<std::pair<std::uint32_t, std::uint32_t>> ranges) {
    CharSet cs;
    for (auto [lo, hi] : ranges) cs.add(lo, hi);
    g_.sets.push_back(std::move(cs));
    return push(Op::Set, static_cast<std::uint32_t>(g_.sets.size() - 1));
  }

  std::uint32_t literal_op(std::string_view text) {
    auto off = static_cast<std::uint32_t>(g_.literals.size());
    g_.literals.append(text);
    return push(Op::Literal, off, static_cast<std::uint32_t>(text.size()));
  }

  // One character in single quotes, as its scalar value.
  bool quoted_char(std::uint32_t& value) {
    if (i_ >= s_.size() || s_[i_] != '\'') return fail("expected a quoted character");
    ++i_;
    if (i_ >= s_.size()) return fail("unterminated character");
    auto* p = reinterpret_cast<const unsigned char*>(s_.data() + i_);
    std::size_t len = utf8_char_length(p, s_.size() - i_);
    value = utf8_decode(p, len);
    if (value > 0x10FFFF) return fail("invalid character");
    i_ += len;
    if (i_ >= s_.size() || s_[i_] != '\'') return fail("expected a closing quote");
    ++i_;
    return true;
  }

  bool primary(std::uint32_t& out) {
    ws();
    if (i_ >= s_.size()) return fail("expected an expression");
    char c = s_[i_];
    if (c == '(') {
      ++i_;
      if (!choice(out)) return false;
      if (!peek(')')) return fail("expected ')'");
      ++i_;
      return true;
    }
    if (c == '"') {
      std::size_t close = s_.find('"', i_ + 1);
      if (close == std::string_view::npos) return fail("unterminated literal");
      out = literal_op(s_.substr(i_ + 1, close - i_ - 1));
      i_ = close + 1;
      return true;
    }
    if (c == '`') {
      std::size_t close = s_.find('`', i_ + 1);
      if (close == std::string_view::npos) return fail("unterminated rule name");
      std::string_view name = s_.substr(i_ + 1, close - i_ - 1);
      auto it = std::find(names_.begin(), names_.end(), name);
      if (it == names_.end()) return fail("unknown rule `" + std::string(name) + "`");
      out = push(Op::Call, static_cast<std::uint32_t>(it - names_.begin()));
      i_ = close + 1;
      return true;
    }
    if (c == '\'') {
      std::uint32_t lo, hi;
      if (!quoted_char(lo)) return false;
      if (s_.substr(i_, 2) != "..") return fail("expected '..'");
      i_ += 2;
      if (!quoted_char(hi)) return false;
      if (hi < lo) return fail("empty range");
      out = set_op({{lo, hi}});
      return true;
    }
    if (word("START")) return out = push(Op::Start), true;
    if (word("ANY")) return out = push(Op::Any), true;
    if (word("QUOTE")) return out = literal_op("\""), true;
    if (word("CR")) return out = literal_op("\r"), true;
    if (word("LF")) return out = literal_op("\n"), true;
    if (word("TAB")) return out = literal_op("\t"), true;
    if (word("DIGIT")) return out = set_op({{'0', '9'}}), true;
    if (word("ALPHA")) return out = set_op({{'a', 'z'}, {'A', 'Z'}}), true;
    if (word("ALNUM")) return out = set_op({{'a', 'z'}, {'A', 'Z'}, {'0', '9'}}), true;
    if (word("HEXDIGIT")) return out = set_op({{'0', '9'}, {'a', 'f'}, {'A', 'F'}}), true;
    return fail("unexpected character");
  }

  std::string_view s_;
  std::size_t i_ = 0;
  Grammar::Impl& g_;
  const std::vector<std::string>& names_;
  std::string& problem_;
};

// Header of one rule line: `name` (N, kind) = rest
bool parse_header(std::string_view line, std::string& name, std::size_t& number, RuleKind& kind,
                  std::string_view& rest) {
  std::size_t i = 0;
  auto ws = [&] {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  };
  ws();
  if (i >= line.size() || line[i] != '`') return false;
  std::size_t close = line.find('`', i + 1);
  if (close == std::string_view::npos || close == i + 1) return false;
  name = std::string(line.substr(i + 1, close - i - 1));
  i = close + 1;
  ws();
  if (i >= line.size() || line[i] != '(') return false;
  ++i;
  ws();
  std::size_t digits = 0;
  number = 0;
  while (i < line.size() && line[i] >= '0' && line[i] <= '9' && digits < 6) {
    number = number * 10 + static_cast<std::size_t>(line[i] - '0');
    ++i;
    ++digits;
  }
  if (digits == 0) return false;
  ws();
  if (i >= line.size() || line[i] != ',') return false;
  ++i;
  std::size_t paren = line.find(')', i);
  if (paren == std::string_view::npos) return false;
  std::string_view k = line.substr(i, paren - i);
  while (!k.empty() && (k.front() == ' ' || k.front() == '\t')) k.remove_prefix(1);
  while (!k.empty() && (k.back() == ' ' || k.back() == '\t')) k.remove_suffix(1);
  if (k == "normal") kind = RuleKind::Normal;
  else if (k == "atomic") kind = RuleKind::Atomic;
  else if (k == "silent") kind = RuleKind::Silent;
  else if (k == "silent atomic") kind = RuleKind::SilentAtomic;
  else return false;
  i = paren + 1;
  ws();
  if (i >= line.size() || line[i] != '=') return false;
  rest = line.substr(i + 1);
  return true;
}

// Replaces a choice whose alternatives are all single-character tests by one character set.
void merge_char_choices(Grammar::Impl& g) {
  for (auto& op : g.ops) {
    if (op.op != Op::Choice) continue;
    CharSet merged;
    bool ok = true;
    for (std::uint32_t k = 0; k < op.b && ok; ++k) {
      const OpNode& alt = g.ops[g.kids[op.a + k]];
      if (alt.op == Op::Set) {
        const CharSet& cs = g.sets[alt.a];
        for (int w = 0; w < 2; ++w) merged.ascii[w] |= cs.ascii[w];
        merged.ranges.insert(merged.ranges.end(), cs.ranges.begin(), cs.ranges.end());
      } else if (alt.op == Op::Literal && alt.b == 1 &&
                 static_cast<unsigned char>(g.literals[alt.a]) < 0x80) {
        merged.add(static_cast<unsigned char>(g.literals[alt.a]),
                   static_cast<unsigned char>(g.literals[alt.a]));
      } else {
        ok = false;
      }
    }
    if (!ok) continue;
    g.sets.push_back(std::move(merged));
    op = {Op::Set, static_cast<std::uint32_t>(g.sets.size() - 1), 0};
  }
}

// Marks every x* whose x is `!L ANY` for a literal L whose first byte is ASCII. Such a repetition
// stops at the first character boundary where L matches, or at the end; since an ASCII byte is
// never inside a longer character, that is the first byte position where L occurs.
void mark_scans(Grammar::Impl& g) {
  for (auto& op : g.ops) {
    if (op.op != Op::Star) continue;
    const OpNode& item = g.ops[op.a];
    if (item.op != Op::Seq || item.b != 2) continue;
    const OpNode& guard = g.ops[g.kids[item.a]];
    const OpNode& step = g.ops[g.kids[item.a + 1]];
    if (guard.op != Op::Not || step.op != Op::Any) continue;
    const OpNode& closer = g.ops[guard.a];
    if (closer.op != Op::Literal || closer.b == 0 ||
        static_cast<unsigned char>(g.literals[closer.a]) >= 0x80) {
      continue;
    }
    g.scans.push_back({closer.a, closer.b});
    op.scan = static_cast<std::uint32_t>(g.scans.size());
  }
}

// The static first-byte analysis. For an op `e` and lookahead c outside first(e), running e
// fails, or succeeds without consuming, in a way that does not depend on c; the attempt records it
// leaves (in non-atomic mode outside negative lookahead) are `entries`, and it nests at most
// `depth` rule levels below the caller's. When that cannot be shown the first set is everything.
//
// Why the records are exact: on that path every normal rule reached fails (one that could succeed
// without consuming has an all-bytes first set, which then spreads to everything that reaches
// it), so the records are the failures of normal rules at one position, each leaving itself or its
// one inner record; lookaheads are static only when nothing inside them records, since what they
// record depends on their mode. Outside negative lookahead the mode changes nothing else, and in
// negative lookahead or atomic mode none of those failures is recorded.
struct Analysis {
  ByteSet first;
  bool ok = false;
  std::vector<RuleId> entries;
  std::uint32_t depth = 0;
};

// What one run of x does at an accepted byte: consumes exactly that byte, makes no node and no
// record. `depth` bounds the rule levels a plain run nests for it.
struct Taken {
  Ascii bytes;
  std::uint32_t depth = 0;
};

class Analyser {
 public:
  explicit Analyser(Grammar::Impl& g) : g_(g), state_(g.rules.size(), 0) {}

  void run() {
    // The skip rules first, with the conservative "the skip may start anywhere"; then the skip
    // itself: at a byte outside both first sets it consumes nothing, provided both calls fail
    // there without records (as silent rules that call no normal rule do).
    ByteSet skip;
    std::uint32_t skip_depth = 0;
    for (int r : {g_.whitespace, g_.comment}) {
      if (r < 0) continue;
      analyse_rule(static_cast<RuleId>(r));
      const RuleInfo& ri = g_.rules[static_cast<std::size_t>(r)];
      skip.add(ri.static_ok || !ri.static_entries.empty() ? ByteSet::all() : ri.first);
      skip_depth = std::max(skip_depth, ri.static_depth);
    }
    skip_ = skip;
    skip_depth_ = skip_depth;
    g_.skip_first = skip;
    std::uint32_t margin = skip_depth;

    for (std::size_t r = 0; r < g_.rules.size(); ++r) {
      analyse_rule(static_cast<RuleId>(r));
      const RuleInfo& ri = g_.rules[r];
      if (!ri.first.full()) margin = std::max(margin, ri.static_depth);
    }

    // With every rule final, the per-op results, then the character-loop sets.
    ops_.resize(g_.ops.size());
    for (std::uint32_t i = 0; i < g_.ops.size(); ++i) ops_[i] = analyse(i);
    for (auto& op : g_.ops) {
      if (op.op != Op::Star && op.op != Op::Plus) continue;
      const Taken atomic = accept(op.a, true);
      const Taken skipping = accept(op.a, false);
      if (atomic.bytes.empty() && skipping.bytes.empty()) continue;
      g_.accepts.push_back({atomic.bytes, skipping.bytes});
      op.b = static_cast<std::uint32_t>(g_.accepts.size());
      margin = std::max({margin, atomic.depth, skipping.depth});
    }
    if (g_.whitespace >= 0) {
      const Taken ws = accept_call(static_cast<RuleId>(g_.whitespace), false);
      g_.whitespace_accept = ws.bytes;
      if (!ws.bytes.empty()) margin = std::max(margin, ws.depth);
    }
    g_.shortcut_margin = margin;
  }

 private:
  void analyse_rule(RuleId r) {
    if (state_[r] == 2) return;
    RuleInfo& ri = g_.rules[r];
    if (state_[r] == 1) {  // left recursion through a non-consuming path: give up on this rule
      ri.first = ByteSet::all();
      return;
    }
    state_[r] = 1;
    ri.first = ByteSet::all();  // seen by any recursive reference while we work
    Analysis body = analyse(ri.body);
    // Inside an atomic rule nothing is recorded: only the rule itself can be.
    if (ri.atomic()) body.entries.clear();
    ByteSet first = body.first;
    std::vector<RuleId> entries;
    if (!ri.silent()) {
      // A normal rule that can succeed without consuming would make a node: always run it.
      if (body.ok) first = ByteSet::all();
      entries.push_back(body.entries.size() == 1 ? body.entries[0] : r);
    } else {
      entries = std::move(body.entries);
    }
    ri.first = first;
    ri.static_ok = body.ok;
    ri.static_entries = std::move(entries);
    ri.static_depth = 1 + body.depth;
    state_[r] = 2;
  }

  // Adds the skip between two items of a static path: nothing happens at a byte outside skip_,
  // but a plain run makes the (failing) skip rule calls.
  void add_skip(Analysis& out) const {
    out.first.add(skip_);
    out.depth = std::max(out.depth, skip_depth_);
  }

  // Adds a visited item's effect to a static path.
  static void add_item(Analysis& out, const Analysis& item) {
    out.first.add(item.first);
    out.entries.insert(out.entries.end(), item.entries.begin(), item.entries.end());
    out.depth = std::max(out.depth, item.depth);
  }

  Analysis analyse(std::uint32_t index) {
    const OpNode& op = g_.ops[index];
    Analysis out;
    switch (op.op) {
      case Op::Literal:
        if (op.b == 0) {
          out.ok = true;
        } else {
          out.first.set(static_cast<unsigned char>(g_.literals[op.a]));
        }
        return out;
      case Op::Set: {
        const CharSet& cs = g_.sets[op.a];
        for (unsigned c = 0; c < 0x80; ++c)
          if (cs.has_ascii(c)) out.first.set(c);
        if (!cs.ascii_only()) out.first.set_range(0x80, 0xFF);
        return out;
      }
      case Op::Any:
        out.first.set_range(0, 0xFF);
        return out;
      case Op::Start:
        out.first = ByteSet::all();
        return out;
      case Op::Call: {
        analyse_rule(static_cast<RuleId>(op.a));
        const RuleInfo& ri = g_.rules[op.a];
        out.first = ri.first;
        out.ok = ri.static_ok;
        out.entries = ri.static_entries;
        out.depth = ri.static_depth;
        return out;
      }
      case Op::Seq:
        for (std::uint32_t k = 0; k < op.b; ++k) {
          Analysis item = analyse(g_.kids[op.a + k]);
          add_item(out, item);
          if (!item.ok) return out;
          if (k + 1 < op.b) add_skip(out);
        }
        out.ok = true;
        return out;
      case Op::Choice:
        for (std::uint32_t k = 0; k < op.b; ++k) {
          Analysis alt = analyse(g_.kids[op.a + k]);
          add_item(out, alt);
          if (alt.ok) {
            out.ok = true;
            return out;
          }
        }
        return out;
      case Op::Opt:
      case Op::Star: {
        // x* stops after an attempt that consumes nothing, so one attempt is all that runs.
        out = analyse(op.a);
        out.ok = true;
        return out;
      }
      case Op::Plus:
      case Op::Repeat: {
        // Copies of x with the skip between them: x+ runs x, the skip and x once more when x
        // succeeds without consuming; x{n} runs n copies.
        const std::uint32_t copies = op.op == Op::Plus ? 2 : op.b;
        out.ok = true;
        if (copies == 0) return out;
        Analysis item = analyse(op.a);
        for (std::uint32_t k = 0; k < copies; ++k) {
          add_item(out, item);
          if (!item.ok) {
            out.ok = false;
            return out;
          }
          if (k + 1 < copies) add_skip(out);
        }
        return out;
      }
      case Op::Not:
      case Op::And: {
        out = analyse(op.a);
        // Records made inside a lookahead depend on its mode; only the record-free case is static.
        if (!out.entries.empty()) out.first = ByteSet::all();
        if (op.op == Op::Not) out.ok = !out.ok;
        return out;
      }
    }
    return out;
  }

  // True when `index` surely does nothing at byte c but succeed without consuming: no record in
  // non-atomic mode either.
  bool passes(std::uint32_t index, unsigned c) const {
    const Analysis& a = ops_[index];
    return !a.first.test(c) && a.ok && a.entries.empty();
  }
  // True when `index` surely fails at byte c without consuming and without records.
  bool fails(std::uint32_t index, unsigned c) const {
    const Analysis& a = ops_[index];
    return !a.first.test(c) && !a.ok && a.entries.empty();
  }

  // The ASCII bytes at which a call of `r`, made in the given mode, surely consumes exactly that
  // byte and makes no node and no record.
  Taken accept_call(RuleId r, bool atomic) {
    const RuleInfo& ri = g_.rules[r];
    if (!atomic && !ri.silent()) return {};  // it would make a node
    if (in_accept_.empty()) in_accept_.assign(g_.rules.size(), 0);
    if (in_accept_[r]) return {};
    in_accept_[r] = 1;
    Taken out = accept(ri.body, atomic || ri.atomic());
    in_accept_[r] = 0;
    ++out.depth;
    return out;
  }

  // The ASCII bytes at which `index`, run in the given mode, surely consumes exactly that byte and
  // makes no node and no record. Conservative: a byte left out is merely matched the slow way.
  Taken accept(std::uint32_t index, bool atomic) {
    const OpNode& op = g_.ops[index];
    Taken out;
    switch (op.op) {
      case Op::Literal:
        if (op.b == 1 && static_cast<unsigned char>(g_.literals[op.a]) < 0x80)
          out.bytes.set(static_cast<unsigned char>(g_.literals[op.a]));
        return out;
      case Op::Set:
        out.bytes.w = g_.sets[op.a].ascii;
        return out;
      case Op::Any:
        out.bytes.w = {~std::uint64_t{0}, ~std::uint64_t{0}};
        return out;
      case Op::Call:
        return accept_call(static_cast<RuleId>(op.a), atomic);
      case Op::Seq: {
        // Leading items that pass without consuming, then one item that takes the byte.
        const Taken last = accept(g_.kids[op.a + op.b - 1], atomic);
        for (unsigned c = 0; c < 0x80; ++c) {
          if (!last.bytes.test(c)) continue;
          bool ok = atomic || !skip_.test(c);
          for (std::uint32_t k = 0; k + 1 < op.b && ok; ++k) ok = passes(g_.kids[op.a + k], c);
          if (ok) out.bytes.set(c);
        }
        out.depth = std::max(last.depth, atomic ? 0 : skip_depth_);
        for (std::uint32_t k = 0; k + 1 < op.b; ++k)
          out.depth = std::max(out.depth, ops_[g_.kids[op.a + k]].depth);
        return out;
      }
      case Op::Choice: {
        // An alternative takes the byte when every earlier one surely fails there.
        std::uint32_t earlier = 0;  // the depth of the alternatives before the current one
        for (std::uint32_t k = 0; k < op.b; ++k) {
          const Taken alt = accept(g_.kids[op.a + k], atomic);
          bool contributes = false;
          for (unsigned c = 0; c < 0x80; ++c) {
            if (!alt.bytes.test(c) || out.bytes.test(c)) continue;
            bool ok = true;
            for (std::uint32_t j = 0; j < k && ok; ++j) ok = fails(g_.kids[op.a + j], c);
            if (ok) {
              out.bytes.set(c);
              contributes = true;
            }
          }
          if (contributes) out.depth = std::max({out.depth, alt.depth, earlier});
          earlier = std::max(earlier, ops_[g_.kids[op.a + k]].depth);
        }
        return out;
      }
      default:
        return out;
    }
  }

  Grammar::Impl& g_;
  std::vector<std::uint8_t> state_;
  std::vector<std::uint8_t> in_accept_;
  std::vector<Analysis> ops_;
  ByteSet skip_ = ByteSet::all();
  std::uint32_t skip_depth_ = 0;  // rule levels of the skip's failing calls, where static
};

}  // namespace

Grammar::Grammar() : impl_(std::make_unique<Impl>()) {}
Grammar::~Grammar() = default;

std::unique_ptr<Grammar> Grammar::load(std::string_view rule_lines, std::string& problem) {
  problem.clear();
  std::unique_ptr<Grammar> grammar(new Grammar());
  Impl& g = *grammar->impl_;

  struct Pending {
    std::size_t line_no;
    std::string_view expr;
  };
  std::vector<Pending> pending;
  std::vector<std::string> names;
  std::size_t line_no = 0;
  std::size_t at = 0;
  while (at <= rule_lines.size()) {
    std::size_t nl = rule_lines.find('\n', at);
    if (nl == std::string_view::npos) nl = rule_lines.size();
    std::string_view line = rule_lines.substr(at, nl - at);
    at = nl + 1;
    ++line_no;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.find_first_not_of(" \t") == std::string_view::npos) continue;
    std::string name;
    std::size_t number = 0;
    RuleKind kind = RuleKind::Normal;
    std::string_view rest;
    if (!parse_header(line, name, number, kind, rest)) {
      problem = "line " + std::to_string(line_no) + ": malformed rule header";
      return nullptr;
    }
    if (number != names.size()) {
      problem = "line " + std::to_string(line_no) + ": rule `" + name + "` has number " +
                std::to_string(number) + ", expected " + std::to_string(names.size());
      return nullptr;
    }
    if (std::find(names.begin(), names.end(), name) != names.end()) {
      problem = "line " + std::to_string(line_no) + ": rule `" + name + "` defined twice";
      return nullptr;
    }
    if (names.size() >= 0xFFFF) {
      problem = "too many rules";
      return nullptr;
    }
    names.push_back(name);
    RuleInfo info;
    info.name = std::move(name);
    info.kind = kind;
    g.rules.push_back(std::move(info));
    pending.push_back({line_no, rest});
  }
  if (names.empty()) {
    problem = "no rules";
    return nullptr;
  }
  for (std::size_t r = 0; r < pending.size(); ++r) {
    std::string sub;
    LineParser parser(pending[r].expr, g, names, sub);
    std::uint32_t body = 0;
    if (!parser.expression(body)) {
      problem = "line " + std::to_string(pending[r].line_no) + ": rule `" + names[r] + "`: " + sub;
      return nullptr;
    }
    g.rules[r].body = body;
  }
  for (std::size_t r = 0; r < names.size(); ++r) {
    if (names[r] == "WHITESPACE") g.whitespace = static_cast<int>(r);
    if (names[r] == "COMMENT") g.comment = static_cast<int>(r);
  }
  merge_char_choices(g);
  mark_scans(g);
  Analyser(g).run();
  return grammar;
}

std::size_t Grammar::rule_count() const { return impl_->rules.size(); }

std::string_view Grammar::rule_name(RuleId rule) const {
  return rule < impl_->rules.size() ? std::string_view(impl_->rules[rule].name) : std::string_view();
}

RuleKind Grammar::rule_kind(RuleId rule) const { return impl_->rules[rule].kind; }

std::optional<RuleId> Grammar::find_rule(std::string_view name) const {
  for (std::size_t r = 0; r < impl_->rules.size(); ++r)
    if (impl_->rules[r].name == name) return static_cast<RuleId>(r);
  return std::nullopt;
}

// ---------------------------------------------------------------------------------------------
// Matching

namespace {

class Matcher {
 public:
  Matcher(const Grammar::Impl& g, std::string_view text, NodeList& nodes,
          const ParseOptions& options)
      : g_(g),
        max_depth_(options.max_depth),
        fast_until_(options.first_sets && options.max_depth >= g.shortcut_margin
                        ? std::uint64_t{options.max_depth} - g.shortcut_margin + 1
                        : 0),
        ops_(g.ops.data()),
        kids_(g.kids.data()),
        text_(reinterpret_cast<const unsigned char*>(text.data())),
        len_(text.size()),
        nodes_(nodes),
        memo_(options.first_sets ? kMemoSize : 0),
        scan_memo_(options.first_sets ? g.scans.size() : 0),
        scan_(options.first_sets),
        skipless_(g.whitespace < 0 && g.comment < 0) {}

  // A rule call: answered from the first-set analysis where it applies, else run.
  [[gnu::always_inline]] inline bool call(RuleId r) {
    const RuleInfo& ri = g_.rules[r];
    if (fast() && !ri.first.test(peek())) return static_call(ri);
    return run_rule(r, ri);
  }

  std::size_t position() const { return pos_; }
  std::size_t attempt_pos() const { return attempt_pos_; }
  std::vector<RuleId>& pos_list() { return pos_list_; }
  std::vector<RuleId>& neg_list() { return neg_list_; }

 private:
  unsigned peek() const { return pos_ < len_ ? text_[pos_] : kEnd; }

  // Whether the shortcuts may stand in for rule calls here: only while the nesting they stand for
  // fits under the bound, so that a parse hits the bound exactly where a plain run does.
  bool fast() const { return depth_ < fast_until_; }

  // A call answered by the first-set analysis: the body would fail (or, for some silent rules,
  // succeed) without consuming and leave exactly these records.
  bool static_call(const RuleInfo& ri) {
    if (!atomic_ && la_ != Lookahead::Negative)
      for (RuleId e : ri.static_entries) record_at(e, pos_);
    return ri.static_ok;
  }

  // A call that runs the rule's body.
  bool run_rule(RuleId r, const RuleInfo& ri) {
    const std::size_t s = pos_;
    if (++depth_ > max_depth_) throw TooDeep{s};
    if (depth_ > peak_) peak_ = depth_;
    const bool ok = ri.silent() ? run_body(ri) : run_normal(r, ri, s);
    --depth_;
    return ok;
  }

  bool run_body(const RuleInfo& ri) {
    const bool saved = atomic_;
    if (ri.atomic()) atomic_ = true;
    const bool ok = match(ri.body);
    atomic_ = saved;
    return ok;
  }

  // A normal or atomic rule, begun at `s`: its node (outside lookahead and atomic mode) and its
  // attempt record.
  bool run_normal(RuleId r, const RuleInfo& ri, std::size_t s) {
    const bool make_node = la_ == Lookahead::None && !atomic_;
    Memo* memo = nullptr;
    if (fast() && la_ != Lookahead::Negative) {
      memo = &memo_[((s * 2654435761u) ^ (r * 40503u)) & (kMemoSize - 1)];
      if (memo->pos == s && memo->rule == r && memo->atomic == atomic_ &&
          memo->make_node == make_node && replayable(*memo)) {
        replay(*memo);
        return true;
      }
    }
    const std::uint64_t version = record_version_;
    const std::uint32_t outer_peak = peak_;
    peak_ = depth_;
    // The list lengths at the start, when the attempt position is this rule's start.
    std::size_t lp = 0, ln = 0;
    if (s == attempt_pos_) {
      lp = pos_list_.size();
      ln = neg_list_.size();
    }
    // Indices and `next` may pass 32 bits here only in nodes that are dropped again: `parse`
    // rejects a final tree that does not fit, and nodes only ever go as a suffix.
    const std::size_t index = nodes_.size();
    if (make_node) nodes_.push_back({r, 0, s, 0});
    const bool ok = run_body(ri);
    if (ok == (la_ == Lookahead::Negative)) track(r, s, lp, ln);
    if (make_node) {
      if (ok) {
        Node& n = nodes_[index];
        n.set_end(pos_);
        n.next = static_cast<std::uint32_t>(nodes_.size());
      } else {
        nodes_.resize(index);
      }
    }
    if (ok && memo && version == record_version_ && nodes_.size() - index <= Memo::kNodes)
      remember(*memo, r, s, index, make_node, peak_ - depth_ + 1);
    peak_ = std::max(peak_, outer_peak);
    return ok;
  }

  // A successful call that left the attempt records untouched is replayed from the memo when the
  // same rule is called again at the same position in the same mode, as alternatives that share a
  // prefix do. Nothing else steers a call (positive lookahead matches like none, apart from nodes),
  // and the attempt position only grows, so running it again would leave the records untouched
  // too and make the same nodes.
  static constexpr std::size_t kMemoSize = 256;
  struct Memo {
    static constexpr std::size_t kNodes = 4;
    std::size_t pos = ~std::size_t{0};
    std::size_t end = 0;
    RuleId rule = 0;
    bool atomic = false;
    bool make_node = false;
    std::uint8_t count = 0;
    // Rule levels the call's run used, itself included; a plain run nests at most
    // `shortcut_margin` more (the shortcuts inside it stand only for that much).
    std::uint32_t height = 0;
    std::array<Node, kNodes> nodes;  // `next` relative to the first
  };

  // A replay must not skip the nesting bound where running the call would hit it.
  bool replayable(const Memo& m) const { return depth_ - 1 + m.height < fast_until_; }

  void remember(Memo& m, RuleId r, std::size_t s, std::size_t index, bool make_node,
                std::uint32_t height) {
    m.pos = s;
    m.end = pos_;
    m.rule = r;
    m.atomic = atomic_;
    m.make_node = make_node;
    m.height = height;
    m.count = static_cast<std::uint8_t>(nodes_.size() - index);
    for (std::size_t i = 0; i < m.count; ++i) {
      m.nodes[i] = nodes_[index + i];
      m.nodes[i].next -= static_cast<std::uint32_t>(index);
    }
  }

  void replay(const Memo& m) {
    const auto base = static_cast<std::uint32_t>(nodes_.size());
    for (std::size_t i = 0; i < m.count; ++i) {
      nodes_.push_back(m.nodes[i]);
      nodes_.back().next += base;
    }
    pos_ = m.end;
    peak_ = std::max(peak_, depth_ - 1 + m.height);
  }

  // Records a finished attempt of `r` that began at `s`; lp and ln are the list lengths noted when
  // it began, or 0 when `s` was not the attempt position then. An attempt at the attempt position
  // replaces what its inner rules recorded there, unless exactly one inner attempt was recorded,
  // which then stands for it; one further on clears the lists; one before it changes nothing.
  void track(RuleId r, std::size_t s, std::size_t lp, std::size_t ln) {
    if (atomic_ || s < attempt_pos_) return;
    if (s == attempt_pos_) {
      const std::size_t c0 = lp + ln, c1 = pos_list_.size() + neg_list_.size();
      if (c1 > c0 && c1 - c0 == 1) return;
      pos_list_.resize(std::min(pos_list_.size(), lp));
      neg_list_.resize(std::min(neg_list_.size(), ln));
    } else {
      pos_list_.clear();
      neg_list_.clear();
      attempt_pos_ = s;
    }
    ++record_version_;
    (la_ == Lookahead::Negative ? neg_list_ : pos_list_).push_back(r);
  }

  // The net effect of a rule call that fails at `s` without consuming and leaves `e` standing.
  void record_at(RuleId e, std::size_t s) {
    if (s < attempt_pos_) return;
    if (s > attempt_pos_) {
      pos_list_.clear();
      neg_list_.clear();
      attempt_pos_ = s;
    }
    ++record_version_;
    pos_list_.push_back(e);
  }

  // The implicit skip (non-atomic mode only): WHITESPACE* (COMMENT WHITESPACE*)*, without a skip
  // inside itself.
  void skip() {
    whitespace();
    if (g_.comment < 0) return;
    for (;;) {
      const std::size_t save = pos_;
      if (!call(static_cast<RuleId>(g_.comment))) return;
      whitespace();
      if (pos_ == save) return;  // an attempt that consumes nothing ends the repetition, as in x*
    }
  }

  void whitespace() {
    if (g_.whitespace < 0) return;
    const bool loop = fast();
    for (;;) {
      if (loop)
        while (pos_ < len_ && g_.whitespace_accept.test(text_[pos_])) ++pos_;
      const std::size_t save = pos_;
      if (!call(static_cast<RuleId>(g_.whitespace)) || pos_ == save) return;
    }
  }

  // The skip between items in non-atomic mode, tested inline for the common empty case.
  [[gnu::always_inline]] inline void skip_between() {
    if (atomic_ || (fast() && !g_.skip_first.test(peek()))) return;
    skip();
  }

  // Matches one op, handling the cheapest cases without a recursive call.
  [[gnu::always_inline]] inline bool step(std::uint32_t index) {
    const OpNode& op = ops_[index];
    if (op.op == Op::Literal) return literal(op);
    if (op.op == Op::Call) return call(static_cast<RuleId>(op.a));
    return match(index);
  }

  [[gnu::always_inline]] inline bool literal(const OpNode& op) {
    if (len_ - pos_ < op.b) return false;
    const char* lit = g_.literals.data() + op.a;
    if (op.b > 0 && text_[pos_] != static_cast<unsigned char>(lit[0])) return false;
    if (op.b > 1 && std::memcmp(text_ + pos_ + 1, lit + 1, op.b - 1) != 0) return false;
    pos_ += op.b;
    return true;
  }

  bool match(std::uint32_t index) {
    const OpNode& op = ops_[index];
    switch (op.op) {
      case Op::Literal:
        return literal(op);
      case Op::Set: {
        if (pos_ >= len_) return false;
        const unsigned c = text_[pos_];
        const CharSet& cs = g_.sets[op.a];
        if (c < 0x80) {
          if (!cs.has_ascii(c)) return false;
          ++pos_;
          return true;
        }
        if (cs.ascii_only()) return false;
        std::size_t n = utf8_char_length(text_ + pos_, len_ - pos_);
        if (!cs.contains(utf8_decode(text_ + pos_, n))) return false;
        pos_ += n;
        return true;
      }
      case Op::Any:
        if (pos_ >= len_) return false;
        pos_ += text_[pos_] < 0x80 ? 1 : utf8_char_length(text_ + pos_, len_ - pos_);
        return true;
      case Op::Start:
        return pos_ == 0;
      case Op::Call:
        return call(static_cast<RuleId>(op.a));
      case Op::Seq: {
        const std::size_t save = pos_;
        const std::size_t nsave = nodes_.size();
        const std::uint32_t* k = kids_ + op.a;
        if (!step(k[0])) return false;
        for (std::uint32_t i = 1; i < op.b; ++i) {
          skip_between();
          if (!step(k[i])) {
            pos_ = save;
            nodes_.resize(nsave);
            return false;
          }
        }
        return true;
      }
      case Op::Choice: {
        const std::uint32_t* k = kids_ + op.a;
        for (std::uint32_t i = 0; i < op.b; ++i)
          if (step(k[i])) return true;
        return false;
      }
      case Op::Opt:
        step(op.a);
        return true;
      case Op::Star:
        // Without a skip between its attempts the scan is one search.
        if (op.scan && scan_ && (atomic_ || skipless_)) {
          pos_ = find_closer(op.scan - 1);
          return true;
        }
        repeat_rest(op);
        return true;
      case Op::Plus:
        if (!step(op.a)) return false;
        skip_between();
        repeat_rest(op);
        return true;
      case Op::Repeat: {
        const std::size_t save = pos_;
        const std::size_t nsave = nodes_.size();
        for (std::uint32_t i = 0; i < op.b; ++i) {
          if (i > 0) skip_between();
          if (!match(op.a)) {
            pos_ = save;
            nodes_.resize(nsave);
            return false;
          }
        }
        return true;
      }
      case Op::Not:
      case Op::And: {
        const Lookahead saved = la_;
        if (op.op == Op::Not)
          la_ = saved == Lookahead::Negative ? Lookahead::Positive : Lookahead::Negative;
        else if (saved == Lookahead::None)
          la_ = Lookahead::Positive;
        const std::size_t save = pos_;
        const bool ok = match(op.a);
        pos_ = save;
        la_ = saved;
        return op.op == Op::Not ? !ok : ok;
      }
    }
    return false;
  }

  // Where the closing literal of scan `k` first occurs at or after the current position, or the
  // end of the text. Each answer is remembered with the position it was searched from: it holds
  // for every position between the two, and an absent literal stays absent further on.
  std::size_t find_closer(std::size_t k) {
    ScanMemo& m = scan_memo_[k];
    if (m.valid && m.from <= pos_ && pos_ <= m.found) return m.found;
    const Scan& scan = g_.scans[k];
    const std::string_view text(reinterpret_cast<const char*>(text_), len_);
    const std::size_t at =
        text.find(std::string_view(g_.literals).substr(scan.offset, scan.length), pos_);
    m = {true, pos_, at == std::string_view::npos ? len_ : at};
    return m.found;
  }

  // x* (for x+, the part after the first x and its skip): every attempt but the first is
  // preceded by the skip, which is undone with a failed attempt. An attempt that succeeds without
  // consuming ends the loop, which would otherwise never end. Bytes in the op's accept set are
  // taken in a tight loop: matching x there would consume just that byte and do nothing else,
  // and the skip before it is empty at a byte that cannot begin it.
  void repeat_rest(const OpNode& op) {
    const Ascii* accept = fast() && op.b ? &g_.accepts[op.b - 1][atomic_ ? 0 : 1] : nullptr;
    bool initial = true;
    for (;;) {
      if (accept) {
        if (initial && pos_ < len_ && accept->test(text_[pos_])) {
          ++pos_;
          initial = false;
        }
        if (!initial)
          while (pos_ < len_ && accept->test(text_[pos_]) &&
                 (atomic_ || !g_.skip_first.test(text_[pos_])))
            ++pos_;
      }
      const std::size_t save = pos_;
      const std::size_t nsave = nodes_.size();
      if (!initial) skip_between();
      if (!step(op.a)) {
        pos_ = save;
        nodes_.resize(nsave);
        return;
      }
      if (pos_ == save) return;
      initial = false;
    }
  }

  const Grammar::Impl& g_;
  const std::uint32_t max_depth_;
  const std::uint64_t fast_until_;  // rule levels below which the shortcuts apply (see `fast`)
  const OpNode* ops_;
  const std::uint32_t* kids_;
  const unsigned char* text_;
  std::size_t len_;
  std::size_t pos_ = 0;
  bool atomic_ = false;
  Lookahead la_ = Lookahead::None;
  NodeList& nodes_;
  std::size_t attempt_pos_ = 0;
  std::vector<RuleId> pos_list_;
  std::vector<RuleId> neg_list_;
  std::uint32_t depth_ = 0;
  std::uint32_t peak_ = 0;  // deepest rule level reached by the innermost running call
  std::uint64_t record_version_ = 0;  // counts changes of the attempt records
  std::vector<Memo> memo_;
  // The last answer of each scan (see `find_closer`); `found` is the text's length when absent.
  struct ScanMemo {
    bool valid = false;
    std::size_t from = 0;
    std::size_t found = 0;
  };
  std::vector<ScanMemo> scan_memo_;
  const bool scan_;      // scans run as searches
  const bool skipless_;  // the grammar has no skip, so scans may run outside atomic mode too
};

// The most nodes reserved up front: just under 32 MiB, the largest block the server's allocator
// keeps in its heap (server/memory_policy.cpp), where the next keystroke's parse finds its pages
// already in memory. Larger trees grow the usual way.
constexpr std::size_t kReservedNodes = (std::size_t{32} << 20) / sizeof(Node) - 1024;

// Dense source text, a circuit of short instance and connection lines, makes about one node per
// one and a half bytes: reserving that much spares the largest trees a regrowth, which would hold
// the old and the new list at once. Capacity no node reaches is never written (see `Run::grow`).
void reserve_nodes(Tree& tree, std::string_view text) {
  tree.nodes.reserve(std::min<std::size_t>(text.size() / 3 * 2 + 16, kReservedNodes));
}

// Counts what passes on to the caller's sink, so that the node bound covers the nodes handed over
// too. A run past the bound is given up in the end, so nothing more is passed on from it.
struct CountingSink final : NodeSink {
  CountingSink(NodeSink& to, std::uint64_t bound) : to(to), bound(bound) {}
  void take(Tree& tree, std::uint32_t index) override {
    taken += tree.nodes[index].next - index;
    if (taken <= bound) to.take(tree, index);
  }
  void reset() override {
    taken = 0;
    to.reset();
  }
  NodeSink& to;
  std::uint64_t bound;
  std::uint64_t taken = 0;
};

void sort_unique(std::vector<RuleId>& v) {
  std::sort(v.begin(), v.end());
  v.erase(std::unique(v.begin(), v.end()), v.end());
}

// `error` with the line, column and shown line of its position in `text`.
Error placed(Error error, std::string_view text) {
  Position where = locate(text, error.position);
  error.line = where.line;
  error.column = where.column;
  error.source_line = shown_line(text, error.position);
  return error;
}

// What the generated parser says, when the grammar has one and the options allow it: the tree of a
// text it parsed within the bounds, or the error of one it does not accept. Nothing where it cannot
// say exactly: near the nesting bound, past the node bound, out of memory, or for a text it does
// not accept when it has no recording form. The interpreter then runs (after a `sink` reset).
std::optional<std::variant<Tree, Error>> run_compiled(const Grammar::Impl& g, RuleId entry,
                                                      std::string_view text,
                                                      const ParseOptions& options, NodeSink* sink) {
  if (!g.compiled.parse || !options.compiled || !options.first_sets) return std::nullopt;
  // The generated code takes the same shortcuts as the interpreter, each standing for at most
  // `shortcut_margin` rule levels, so a parse that stays this far below the bound is one that a
  // plain run completes too.
  if (options.max_depth < g.shortcut_margin) return std::nullopt;
  const std::uint32_t depth_limit = options.max_depth - g.shortcut_margin;
  std::optional<CountingSink> counting;
  if (sink) counting.emplace(*sink, options.max_nodes);
  Tree tree;
  Resume resume;
  bool ok = false;
  bool out_of_memory = false;
  try {
    // A run that hands over needs room for its largest child only, but which child that is, and
    // how large, shows only as it goes: a reserve for the whole text spares regrowing on the way.
    reserve_nodes(tree, text);
    ok = g.compiled.parse(entry, text, tree.nodes, depth_limit, counting ? &*counting : nullptr,
                          resume);
  } catch (const std::bad_alloc&) {
    out_of_memory = true;
  }
  if (ok && tree.nodes.size() + (counting ? counting->taken : 0) <= options.max_nodes) return tree;
  if (counting && counting->taken > 0) counting->reset();
  if (ok || out_of_memory) return std::nullopt;
  // Not accepted (or given up near the bound, where the recording run gives up too): the recording
  // form runs the text again for the attempt records, making no nodes, from the last checkpoint
  // where it can.
  tree = Tree{};
  Error error;
  if (g.compiled.attempts && g.compiled.attempts(entry, text, depth_limit, resume, error))
    return error;
  return std::nullopt;
}

// The interpreter's tree or error.
std::variant<Tree, Error> interpret(const Grammar::Impl& g, RuleId entry, std::string_view text,
                                    const ParseOptions& options) {
  Tree tree;
  Matcher m(g, text, tree.nodes, options);
  bool ok = false;
  Error error;
  try {
    reserve_nodes(tree, text);
    ok = m.call(entry);
  } catch (const TooDeep& bound) {
    error.too_deep = true;
    error.position = bound.position;
  } catch (const std::bad_alloc&) {
    error.too_large = true;
    error.position = m.position();
  }
  if (ok && tree.nodes.size() <= options.max_nodes) return tree;
  if (ok) {  // the tree cannot be indexed: report where its first node past the bound starts
    error.too_large = true;
    error.position = tree.nodes[options.max_nodes].start();
  } else if (!error.too_deep && !error.too_large) {
    return syntax_error(text, m.attempt_pos(), std::move(m.pos_list()), std::move(m.neg_list()));
  }
  return placed(std::move(error), text);
}

}  // namespace

Position locate(std::string_view text, std::uint64_t position) {
  const std::size_t target = std::min<std::uint64_t>(position, text.size());
  const std::string_view before = text.substr(0, target);
  Position out;
  out.line += static_cast<std::uint64_t>(std::count(before.begin(), before.end(), '\n'));
  // A carriage return and line feed end one line together; a position between the two already
  // counts as the next line.
  if (before.ends_with('\r') && text.substr(target).starts_with('\n')) {
    ++out.line;
    return out;
  }
  // No character holds a line feed, so the characters of the last line are stepped from its start
  // as from the start of the text; a lone carriage return is one of them.
  const std::size_t line_feed = before.rfind('\n');
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  for (std::size_t i = line_feed == std::string_view::npos ? 0 : line_feed + 1; i < target;
       i += utf8_char_length(p + i, text.size() - i)) {
    ++out.column;
  }
  return out;
}

std::string shown_line(std::string_view text, std::uint64_t position) {
  const std::size_t pos = std::min<std::uint64_t>(position, text.size());
  std::size_t begin = pos == 0 ? std::string_view::npos : text.rfind('\n', pos - 1);
  begin = begin == std::string_view::npos ? 0 : begin + 1;
  std::size_t end = text.find('\n', pos);
  end = end == std::string_view::npos ? text.size() : end + 1;
  std::string_view line = text.substr(begin, end - begin);
  const bool visualise = pos < text.size() && (text[pos] == '\n' || text[pos] == '\r');
  std::string out;
  out.reserve(line.size() + 8);
  for (char c : line) {
    if (c == '\r') {
      if (visualise) out += "\xE2\x90\x8D";  // ␍
    } else if (c == '\n') {
      if (visualise) out += "\xE2\x90\x8A";  // ␊
    } else {
      out += c;
    }
  }
  return out;
}

std::variant<Tree, Error> Grammar::parse(RuleId entry, std::string_view text) const {
  return parse(entry, text, ParseOptions{});
}

std::variant<Tree, Error> Grammar::parse(RuleId entry, std::string_view text,
                                         const ParseOptions& options) const {
  return parse_into(entry, text, options, nullptr);
}

std::variant<Tree, Error> Grammar::parse(RuleId entry, std::string_view text,
                                         const ParseOptions& options, NodeSink& sink) const {
  return parse_into(entry, text, options, &sink);
}

std::variant<Tree, Error> Grammar::parse_into(RuleId entry, std::string_view text,
                                              const ParseOptions& options, NodeSink* sink) const {
  // Nodes could not hold offsets past the text bound, so such a text is not parsed at all.
  const std::uint64_t max_text = std::min(options.max_text, kMaxText);
  if (text.size() > max_text) {
    Error error;
    error.too_large = true;
    error.position = max_text;
    return placed(std::move(error), text);
  }
  std::optional<std::variant<Tree, Error>> result = run_compiled(*impl_, entry, text, options, sink);
  if (!result) result = interpret(*impl_, entry, text, options);
  // A whole tree, from the interpreter or a generated entry that keeps its children, is handed
  // over here; a generated run that handed over as it went left the entry's node alone.
  Tree* tree = std::get_if<Tree>(&*result);
  if (sink && tree && !tree->nodes.empty()) {
    hand_over(*tree, 1, tree->nodes[0].next, *sink);
    tree->nodes.resize(1);
    tree->nodes[0].next = 1;
  }
  return std::move(*result);
}

Error syntax_error(std::string_view text, std::uint64_t position, std::vector<RuleId> positive,
                   std::vector<RuleId> negative) {
  Error error;
  error.position = position;
  error.expected = std::move(positive);
  error.unexpected = std::move(negative);
  sort_unique(error.expected);
  sort_unique(error.unexpected);
  return placed(std::move(error), text);
}

namespace {

std::string list_rules(const std::vector<RuleId>& rules, const Grammar& grammar) {
  auto name = [&](RuleId r) { return std::string(grammar.rule_name(r)); };
  std::size_t n = rules.size();
  if (n == 1) return name(rules[0]);
  if (n == 2) return name(rules[0]) + " or " + name(rules[1]);
  std::string out;
  for (std::size_t i = 0; i + 1 < n; ++i) {
    if (i > 0) out += ", ";
    out += name(rules[i]);
  }
  return out + ", or " + name(rules[n - 1]);
}

}  // namespace

std::unique_ptr<Grammar> load_builtin(std::string_view rule_lines, CompiledParser compiled) {
  std::string problem;
  std::unique_ptr<Grammar> grammar = Grammar::load(rule_lines, problem);
  if (!grammar) {
    std::fprintf(stderr, "built-in grammar: %s\n", problem.c_str());
    std::abort();
  }
  grammar->impl_->compiled = compiled;
  return grammar;
}

std::string format_error(const Error& error, const Grammar& grammar) {
  std::string message;
  if (error.too_deep) {
    message = "nesting too deep";
  } else if (error.too_large) {
    message = "text too large";
  } else if (!error.expected.empty() && !error.unexpected.empty()) {
    message = "unexpected " + list_rules(error.unexpected, grammar) + "; expected " +
              list_rules(error.expected, grammar);
  } else if (!error.expected.empty()) {
    message = "expected " + list_rules(error.expected, grammar);
  } else if (!error.unexpected.empty()) {
    message = "unexpected " + list_rules(error.unexpected, grammar);
  } else {
    message = "unknown parsing error";
  }
  const std::string n = std::to_string(error.line);
  const std::string s(n.size(), ' ');
  std::string underline;
  std::uint64_t want = error.column > 0 ? error.column - 1 : 0;
  const auto* p = reinterpret_cast<const unsigned char*>(error.source_line.data());
  const std::size_t len = error.source_line.size();
  for (std::size_t i = 0; i < len && want > 0; --want) {
    underline += p[i] == '\t' ? '\t' : ' ';
    i += utf8_char_length(p + i, len - i);
  }
  std::string out;
  out.reserve(64 + 2 * len + message.size());
  out += s + "--> " + n + ":" + std::to_string(error.column) + "\n";
  out += s + " |\n";
  out += n + " | " + error.source_line + "\n";
  out += s + " | " + underline + "^---\n";
  out += s + " |\n";
  out += s + " = " + message;
  return out;
}

}  // namespace vorn::peg
