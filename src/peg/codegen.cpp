// The generated parser mirrors the interpreter (peg.cpp) op for op, in two forms: the parsing form
// makes nodes and records no attempts, so that a text that parses pays next to nothing for errors;
// the recording form runs a text the parsing form did not accept again, making no nodes and keeping
// the attempt records exactly as the interpreter keeps them, for the error. Between the children of
// an entry that hands them over, the parsing form sets checkpoints, at which the recording form
// can take the parse up rather than run it from the start (see `Resume`).
//
// The interpreter's modes become four variants of the code, chosen where a rule is called:
// Nodes (the implicit skip runs, normal rules make nodes), Look (inside a lookahead: the skip
// runs, no nodes), Atomic (no skip, no nodes, no records) and Record (the recording form outside
// atomic mode: the skip runs, normal and atomic rules are recorded, the lookahead mode is kept at
// run time). Each rule gets one function per variant it is called in; each composite op one
// inlined function per variant. The shortcuts are the interpreter's own: a call at a byte outside
// its rule's first set is answered statically (with the records the analysis gives for it), and
// repetitions over single bytes and the skip's white space run as tight loops.
#include "peg/codegen.hpp"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "peg/program.hpp"

namespace vorn::peg {
namespace {

enum class Variant : std::uint8_t { Nodes, Look, Atomic, Record };

const char* suffix(Variant v) {
  switch (v) {
    case Variant::Nodes:
      return "n";
    case Variant::Look:
      return "l";
    case Variant::Atomic:
      return "a";
    case Variant::Record:
      return "r";
  }
  return "";
}

// The run a function of the variant works on.
std::string run_type(Variant v) { return v == Variant::Record ? "Recording" : "Run"; }

std::string hex64(std::uint64_t w) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "0x%016llxULL", static_cast<unsigned long long>(w));
  return buf;
}

std::string byte_literal(unsigned char c) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "0x%02x", c);
  return buf;
}

class ParserWriter {
 public:
  ParserWriter(const Grammar::Impl& g, const GeneratedNames& names) : g_(g), names_(names) {}

  std::string write() {
    find_recording_rules();
    find_followed_ops();
    choose_memo_rules();
    tables_ += "constexpr FirstSet kSkipFirst = " + first_set_init(g_.skip_first) + ";\n";
    // Every rule may be an entry, so every rule gets its Nodes and Record functions; the calls
    // inside them bring in the other variants they need.
    const std::string dispatch = entry() + attempts_entry();
    const std::string skips = skip_functions();
    while (!pending_.empty()) {
      auto [r, v] = pending_.back();
      pending_.pop_back();
      define_rule(r, v);
    }
    return "namespace {\n\nusing namespace vorn::peg::compiled;\n\n" + tables_ + "\n" +
           declarations_ + "\n" + skips + definitions_ + "}  // namespace\n\n" + dispatch;
  }

 private:
  // ---- tables

  static std::string first_set_init(const ByteSet& s) {
    std::string out = "{";
    for (std::size_t i = 0; i < s.w.size(); ++i) out += (i ? ", " : "") + hex64(s.w[i]);
    return out + "}";
  }

  std::string first_set(RuleId r) {
    auto [it, added] = first_sets_.emplace(r, "kFirst" + std::to_string(r));
    if (added) {
      tables_ += "constexpr FirstSet " + it->second + " = " + first_set_init(g_.rules[r].first) +
                 ";  // " + g_.rules[r].name + "\n";
    }
    return it->second;
  }

  std::string ascii_table(const std::array<std::uint64_t, 2>& w) {
    auto [it, added] = ascii_tables_.emplace(w, "kAscii" + std::to_string(ascii_tables_.size()));
    if (added) {
      tables_ += "constexpr AsciiSet " + it->second + " = {";
      for (unsigned c = 0; c < 0x80; ++c) tables_ += ((w[c >> 6] >> (c & 63)) & 1U) ? "1," : "0,";
      tables_ += "};\n";
    }
    return it->second;
  }

  std::string ranges_table(const CharSet& cs) {
    const std::string name = "kRanges" + std::to_string(range_tables_++);
    tables_ += "constexpr Range " + name + "[] = {";
    for (auto [lo, hi] : cs.ranges) tables_ += "{" + std::to_string(lo) + ", " + std::to_string(hi) + "}, ";
    tables_ += "{0, 0}};\n";
    return name;
  }

  // ---- expressions: each is a C++ bool expression over the run `p`

  std::string expr(std::uint32_t index, Variant v) {
    const OpNode& op = g_.ops[index];
    switch (op.op) {
      case Op::Literal:
        return literal(op);
      case Op::Set: {
        const CharSet& cs = g_.sets[op.a];
        if (cs.ascii_only()) return "p.ascii(" + ascii_table(cs.ascii) + ")";
        return "p.chars(" + ascii_table(cs.ascii) + ", " + ranges_table(cs) + ")";
      }
      case Op::Any:
        return "p.any()";
      case Op::Start:
        return "(p.pos == 0)";
      case Op::Call:
        return call(static_cast<RuleId>(op.a), v);
      case Op::Choice: {
        // Each alternative starts at the same position (a failed one gives back what it took), so
        // the byte there is read once for the first-set tests of all of them.
        bool tests = false;
        for (std::uint32_t k = 0; k < op.b; ++k) tests = tests || tested_call(g_.kids[op.a + k]);
        const std::string byte = tests ? "c" : "p.peek()";
        std::string out = "(";
        for (std::uint32_t k = 0; k < op.b; ++k) {
          const std::uint32_t alt = g_.kids[op.a + k];
          out += (k ? " || " : "") +
                 (tested_call(alt) ? call(static_cast<RuleId>(g_.ops[alt].a), v, byte) : expr(alt, v));
        }
        out += ")";
        if (!tests) return out;
        return "[&p] {\n    const unsigned c = p.peek();\n    return " + out + ";\n  }()";
      }
      case Op::Opt:
        return "((void)" + expr(op.a, v) + ", true)";
      default:
        return op_function(index, v) + "(p)";
    }
  }

  std::string literal(const OpNode& op) {
    if (op.b == 0) return "true";
    std::string out = "(p.len - p.pos >= " + std::to_string(op.b);
    for (std::uint32_t i = 0; i < op.b; ++i) {
      out += " && p.text[p.pos + " + std::to_string(i) + "] == " +
             byte_literal(static_cast<unsigned char>(g_.literals[op.a + i]));
    }
    return out + " && (p.pos += " + std::to_string(op.b) + ", true))";
  }

  // A rule call: answered statically at a byte outside the rule's first set, as the interpreter
  // does. `byte` is the C++ expression for the byte at the call's position.
  std::string call(RuleId r, Variant v, const std::string& byte = "p.peek()") {
    return guarded(r, v, rule_function(r, v) + "(p)", byte);
  }

  // `fn`, a call of `r` in variant `v`, behind the test of the byte against the rule's first set.
  // The static answer leaves the analysis' records, in the one variant that records.
  std::string guarded(RuleId r, Variant v, const std::string& fn,
                      const std::string& byte = "p.peek()") {
    const RuleInfo& ri = g_.rules[r];
    if (ri.first.full()) return fn;
    std::string otherwise = ri.static_ok ? "true" : "false";
    if (v == Variant::Record && !ri.static_entries.empty())
      otherwise = "p.statically(" + static_entries(r) + ", " + otherwise + ")";
    return "(has(" + first_set(r) + ", " + byte + ") ? " + fn + " : " + otherwise + ")";
  }

  // The table of the records a static answer for `r` leaves.
  std::string static_entries(RuleId r) {
    auto [it, added] = static_tables_.emplace(r, "kStatic" + std::to_string(r));
    if (added) {
      tables_ += "constexpr vorn::peg::RuleId " + it->second + "[] = {";
      for (RuleId e : g_.rules[r].static_entries) tables_ += std::to_string(e) + ", ";
      tables_ += "};  // " + g_.rules[r].name + "\n";
    }
    return it->second;
  }

  // Whether `index` is a call that tests the byte at its position against a first set.
  bool tested_call(std::uint32_t index) const {
    const OpNode& op = g_.ops[index];
    return op.op == Op::Call && !g_.rules[op.a].first.full();
  }

  std::string skip(Variant v) {
    if (v == Variant::Atomic || (g_.whitespace < 0 && g_.comment < 0)) return "";
    return std::string("skip_") + suffix(v) + "(p);\n";
  }

  // ---- functions

  std::string rule_function(RuleId r, Variant v) {
    // A silent atomic rule neither records nor makes a node: its atomic function serves.
    if (v == Variant::Record && g_.rules[r].kind == RuleKind::SilentAtomic) v = Variant::Atomic;
    const std::string name = "r" + std::to_string(r) + "_" + suffix(v);
    if (rules_done_.insert({r, v}).second) {
      pending_.push_back({r, v});
      if (memoised(r, v)) {
        declarations_ +=
            "inline bool " + name + "(" + run_type(v) + "& p);  // " + g_.rules[r].name + "\n";
        declarations_ += "bool " + name + "_run(" + run_type(v) + "& p, Memo& m);\n";
      } else {
        declarations_ +=
            "bool " + name + "(" + run_type(v) + "& p);  // " + g_.rules[r].name + "\n";
      }
    }
    return name;
  }

  // A memoised rule (Nodes and Record variants) gets a small inline part that answers repeated
  // calls from the memo, so that they cost no call.
  bool memoised(RuleId r, Variant v) const {
    return (v == Variant::Nodes || v == Variant::Record) && memo_slots_.count(r) > 0;
  }

  void define_rule(RuleId r, Variant v) {
    const RuleInfo& ri = g_.rules[r];
    const Variant body_variant = ri.atomic() ? Variant::Atomic : v;
    const bool node = !ri.silent() && v == Variant::Nodes;
    // In the recording form a normal or atomic rule is recorded after its body, and a body that
    // can record has the lists' lengths noted before it runs.
    const bool tracked = !ri.silent() && v == Variant::Record;
    const bool marked = tracked && records_inside(r);
    const bool memo = memoised(r, v);
    const std::string name = "r" + std::to_string(r) + "_" + suffix(v);
    const std::string run = run_type(v);
    const std::string body = expr(ri.body, body_variant);
    std::string out;
    if (memo) {
      out += "inline bool " + name + "(" + run + "& p) {  // " + ri.name + "\n";
      out += "  Memo& m = p.memo[" + std::to_string(memo_slots_.at(r)) + "];\n";
      out += "  return p.recalled(m, " + std::to_string(height(r)) + ") ? p.replay(m) : " + name +
             "_run(p, m);\n}\n\n";
      out += "bool " + name + "_run(" + run + "& p, Memo& m) {\n";
      // What the call made: nodes, or records in the recording form.
      out += std::string("  const std::size_t start = p.pos, first = p.") +
             (v == Variant::Record ? "records" : "count") + ";\n";
    } else {
      out += "bool " + name + "(" + run + "& p) {  // " + ri.name + "\n";
      if (tracked) out += "  const std::size_t start = p.pos;\n";
    }
    out += "  p.enter();\n";
    if (node) out += "  const std::size_t node = p.open(" + std::to_string(r) + ", p.pos);\n";
    if (marked) out += "  const Recording::Mark mark = p.mark();\n";
    out += "  const bool ok = " + body + ";\n";
    if (node) out += "  p.close(node, ok);\n";
    if (tracked) {
      out += "  p.track(" + std::to_string(r) + ", start, " + (marked ? "mark, " : "") + "ok);\n";
    }
    out += "  p.leave();\n";
    if (memo) out += "  p.remember(m, start, first, ok);\n";
    out += "  return ok;\n}\n\n";
    definitions_ += out;
  }

  // ---- what can record

  // Whether the body of `r`, run outside atomic mode, can record: it reaches a normal or atomic
  // rule, directly or through silent rules.
  bool records_inside(RuleId r) const { return records_inside_[r]; }

  void find_recording_rules() {
    records_inside_.assign(g_.rules.size(), false);
    for (bool changed = true; changed;) {
      changed = false;
      for (std::size_t q = 0; q < g_.rules.size(); ++q) {
        if (records_inside_[q] || g_.rules[q].atomic() || !op_records(g_.rules[q].body)) continue;
        records_inside_[q] = true;
        changed = true;
      }
    }
  }

  // Whether a call of rule `r` (none when negative) outside atomic mode can record.
  bool call_records(int r) const {
    return r >= 0 && (!g_.rules[static_cast<std::size_t>(r)].silent() ||
                      records_inside_[static_cast<std::size_t>(r)]);
  }
  bool skip_records() const { return call_records(g_.whitespace) || call_records(g_.comment); }

  // Whether `index`, run outside atomic mode, can record (as far as known so far).
  bool op_records(std::uint32_t index) const {
    const OpNode& op = g_.ops[index];
    switch (op.op) {
      case Op::Call:
        return call_records(static_cast<int>(op.a));
      case Op::Seq:
      case Op::Choice:
        for (std::uint32_t k = 0; k < op.b; ++k)
          if (op_records(g_.kids[op.a + k])) return true;
        return op.op == Op::Seq && skip_records();  // the skip runs between the items
      case Op::Star:
      case Op::Plus:
      case Op::Repeat:
        return op_records(op.a) || skip_records();
      case Op::Opt:
      case Op::Not:
      case Op::And:
        return op_records(op.a);
      default:
        return false;
    }
  }

  // The ops that are an item of a sequence with more items after them.
  void find_followed_ops() {
    followed_.assign(g_.ops.size(), false);
    for (const OpNode& op : g_.ops)
      if (op.op == Op::Seq)
        for (std::uint32_t k = 0; k + 1 < op.b; ++k) followed_[g_.kids[op.a + k]] = true;
  }

  // Where the parsing form gives back text it had taken (a failed sequence, the last attempt of
  // a repetition, a lookahead), `Run::reached` keeps the farthest position given back at which
  // an attempt may have been recorded, so that a checkpoint can say that no attempt lies past its
  // `reach` (see `Resume`). An op that cannot record needs none; neither does the last attempt of
  // a repetition followed by another item of its sequence, which the skip before that item takes
  // to the same position again.
  // The line that does so, indented by `indent`, where `records` says it is needed.
  std::string reached(Variant v, bool records, std::size_t indent) const {
    if ((v != Variant::Nodes && v != Variant::Look) || !records) return "";
    return std::string(indent, ' ') + "p.reached();\n";
  }

  // The rules a call may begin with at the position where `index` begins: itself for a call,
  // the first item of a sequence, every alternative of a choice. Lookaheads are left out: they
  // run in a variant without memo.
  void leftmost(std::uint32_t index, std::set<RuleId>& out) {
    const OpNode& op = g_.ops[index];
    switch (op.op) {
      case Op::Call:
        if (out.insert(static_cast<RuleId>(op.a)).second) leftmost(g_.rules[op.a].body, out);
        return;
      case Op::Seq:
        leftmost(g_.kids[op.a], out);
        return;
      case Op::Choice:
        for (std::uint32_t k = 0; k < op.b; ++k) leftmost(g_.kids[op.a + k], out);
        return;
      case Op::Opt:
      case Op::Star:
      case Op::Plus:
      case Op::Repeat:
        leftmost(op.a, out);
        return;
      default:
        return;
    }
  }

  // The most rule levels a plain run of a call of `r` nests, itself included, counting the
  // skip's calls wherever it runs; kUnbounded for a rule that can call itself.
  static constexpr std::uint32_t kUnbounded = ~std::uint32_t{0};
  std::uint32_t height(RuleId r, bool atomic = false) {
    atomic = atomic || g_.rules[r].atomic();
    auto [it, added] = heights_.emplace(std::pair{r, atomic}, kUnbounded);  // seen by recursion
    if (!added) return it->second;
    const std::uint32_t body = op_height(g_.rules[r].body, atomic);
    const std::uint32_t h = body == kUnbounded ? kUnbounded : body + 1;
    heights_[{r, atomic}] = h;
    return h;
  }

  std::uint32_t op_height(std::uint32_t index, bool atomic) {
    const OpNode& op = g_.ops[index];
    std::uint32_t h = 0;
    auto add = [&h](std::uint32_t more) { h = std::max(h, more); };
    switch (op.op) {
      case Op::Call:
        return height(static_cast<RuleId>(op.a), atomic);
      case Op::Seq:
      case Op::Choice:
        for (std::uint32_t k = 0; k < op.b; ++k) add(op_height(g_.kids[op.a + k], atomic));
        break;
      case Op::Opt:
      case Op::Star:
      case Op::Plus:
      case Op::Repeat:
      case Op::Not:
      case Op::And:
        add(op_height(op.a, atomic));
        break;
      default:
        return 0;
    }
    // Sequences and repetitions run the skip between their items.
    const bool skips = op.op == Op::Seq || op.op == Op::Star || op.op == Op::Plus || op.op == Op::Repeat;
    if (skips && !atomic) {
      for (int skip_rule : {g_.whitespace, g_.comment})
        if (skip_rule >= 0) add(height(static_cast<RuleId>(skip_rule), false));
    }
    return h;
  }

  // The rules the items of a rule's sequence call directly: after a shared first item they are
  // often called at the same positions too (`pin_name` after `instance_name` ".").
  void sequence_calls(RuleId r, std::set<RuleId>& out) const {
    const OpNode& body = g_.ops[g_.rules[r].body];
    if (body.op != Op::Seq) return;
    for (std::uint32_t k = 0; k < body.b; ++k) {
      const OpNode& item = g_.ops[g_.kids[body.a + k]];
      if (item.op == Op::Call) out.insert(static_cast<RuleId>(item.a));
    }
  }

  // The rules an op may call at or near its start: its leftmost calls and the calls of their
  // sequences.
  std::set<RuleId> early_calls(std::uint32_t index) {
    std::set<RuleId> first;
    leftmost(index, first);
    std::set<RuleId> rules = first;
    for (RuleId r : first) sequence_calls(r, rules);
    return rules;
  }

  // Rules that two alternatives of one choice may both call at the same position are run twice
  // there whenever the first alternative fails after them (`instance_name` in the four kinds of
  // instance, the first endpoint of "==" and "->" chains, `pin_name` in the endpoint forms): they
  // get a memo slot. Within one choice only the outermost such rules do: a replay of them stands
  // for the calls inside. Atomic rules (tokens) cost about as much to run again as to replay,
  // silent ones less; they are left out.
  void choose_memo_rules() {
    for (const OpNode& op : g_.ops) {
      if (op.op != Op::Choice) continue;
      std::map<RuleId, int> seen;
      for (std::uint32_t k = 0; k < op.b; ++k)
        for (RuleId r : early_calls(g_.kids[op.a + k])) ++seen[r];
      std::set<RuleId> shared;
      for (auto [r, n] : seen) {
        if (n > 1 && g_.rules[r].kind == RuleKind::Normal && height(r) != kUnbounded)
          shared.insert(r);
      }
      std::set<RuleId> inner;
      for (RuleId q : shared) {
        for (RuleId r : early_calls(g_.rules[q].body))
          if (r != q) inner.insert(r);
      }
      for (RuleId r : shared)
        if (!inner.count(r)) memo_slots_.emplace(r, memo_slots_.size());
    }
  }

  std::string op_function(std::uint32_t index, Variant v) {
    const std::string name = "o" + std::to_string(index) + "_" + suffix(v);
    if (!ops_done_.insert({index, v}).second) return name;
    declarations_ += "inline bool " + name + "(" + run_type(v) + "& p);\n";
    const OpNode& op = g_.ops[index];
    std::string body;
    switch (op.op) {
      case Op::Seq: {
        std::vector<std::uint32_t> items(g_.kids.begin() + op.a, g_.kids.begin() + op.a + op.b);
        body = sequence(items, v);
        break;
      }
      case Op::Repeat:
        body = sequence(std::vector<std::uint32_t>(op.b, op.a), v);
        break;
      case Op::Star:
      case Op::Plus:
        if (const std::string set = token_set(op, v); !set.empty()) {
          // Without a skip, a run of bytes from an ASCII set is one loop (identifiers, digits).
          if (op.op == Op::Plus) body = "  if (!p.ascii(" + set + ")) return false;\n";
          body += "  while (p.pos < p.len && has(" + set +
                  ", p.text[p.pos])) ++p.pos;\n  return true;\n";
        } else {
          body = repeat(index, v);
        }
        break;
      case Op::Not:
      case Op::And: {
        const std::string result = op.op == Op::Not ? "!ok" : "ok";
        if (v == Variant::Record) {
          body = "  const std::size_t pos = p.pos;\n  const Recording::Lookahead look = p.look;\n";
          body += std::string("  p.look = p.") + (op.op == Op::Not ? "negated" : "affirmed") + "();\n";
          body += "  const bool ok = " + expr(op.a, v) + ";\n";
          body += "  p.pos = pos;\n  p.look = look;\n  return " + result + ";\n";
          break;
        }
        const Variant inner = v == Variant::Atomic ? Variant::Atomic : Variant::Look;
        body = "  const std::size_t pos = p.pos;\n  const bool ok = " + expr(op.a, inner) + ";\n";
        body += reached(v, op_records(op.a), 2);
        body += "  p.pos = pos;\n  return " + result + ";\n";
        break;
      }
      default:  // expr() writes every other op in place
        break;
    }
    definitions_ += "[[gnu::always_inline]] inline bool " + name + "(" + run_type(v) +
                    "& p) {\n" + body + "}\n\n";
    return name;
  }

  // ---- rules that hand over their children

  // A normal rule that no rule calls can only be an entry: its node is the first of the run, and
  // once its body's sequence is past an item, a later failure fails the whole run. So each
  // completed iteration of a repetition in that sequence passes what the run holds after the
  // rule's node to the sink (`Run::hand_over`), as does the end of the body.
  std::vector<RuleId> handing_rules() const {
    std::vector<bool> called(g_.rules.size(), false);
    for (const OpNode& op : g_.ops)
      if (op.op == Op::Call) called[op.a] = true;
    std::vector<RuleId> out;
    for (std::size_t r = 0; r < g_.rules.size(); ++r) {
      const bool skip_rule =
          static_cast<int>(r) == g_.whitespace || static_cast<int>(r) == g_.comment;
      if (!called[r] && !skip_rule && g_.rules[r].kind == RuleKind::Normal)
        out.push_back(static_cast<RuleId>(r));
    }
    return out;
  }

  std::string handing_rule(RuleId r) {
    const RuleInfo& ri = g_.rules[r];
    const std::string name = "r" + std::to_string(r) + "_h";
    declarations_ += "bool " + name + "(Run& p);  // " + ri.name + ", handing over\n";
    std::string out = "bool " + name + "(Run& p) {  // " + ri.name + ", handing over\n";
    out += "  p.enter();\n";
    out += "  const std::size_t node = p.open(" + std::to_string(r) + ", p.pos);\n";
    out += "  const bool ok = " + handing(ri.body, 1, true) + ";\n";
    out += "  if (ok) p.hand_over();\n";
    out += "  p.close(node, ok);\n  p.leave();\n  return ok;\n}\n\n";
    definitions_ += out;
    return name;
  }

  // An op of a handing rule's body: its sequence and that sequence's repetitions hand over. The
  // repetitions that are the `body` or an item of its sequence, numbered from 1 (`item`), set
  // checkpoints.
  std::string handing(std::uint32_t index, std::uint32_t item, bool body = false) {
    const OpNode& op = g_.ops[index];
    if (op.op != Op::Seq && op.op != Op::Star && op.op != Op::Plus)
      return expr(index, Variant::Nodes);
    const std::string name = "o" + std::to_string(index) + "_h";
    if (!handing_done_.insert(index).second) return name + "(p)";
    declarations_ += "inline bool " + name + "(Run& p);\n";
    std::string code;
    if (op.op == Op::Seq) {
      code = sequence(
          std::vector<std::uint32_t>(g_.kids.begin() + op.a, g_.kids.begin() + op.a + op.b),
          Variant::Nodes, true, body);
    } else {
      code = repeat(index, Variant::Nodes, true, item);
    }
    definitions_ += "[[gnu::always_inline]] inline bool " + name + "(Run& p) {\n" + code + "}\n\n";
    return name + "(p)";
  }

  // The items of a handing rule's body, as `handing` numbers them.
  std::vector<std::uint32_t> body_items(RuleId r) const {
    const std::uint32_t body = g_.rules[r].body;
    const OpNode& op = g_.ops[body];
    if (op.op != Op::Seq) return {body};
    return std::vector<std::uint32_t>(g_.kids.begin() + op.a, g_.kids.begin() + op.a + op.b);
  }

  // The recording form of a handing rule taken up at a checkpoint of the parsing form (the run's
  // position): the rest of the repetition that is item `item` of its body, then the items after
  // it. The rule's own record is left out, as it changes nothing when the attempt position lies
  // past the rule's start, the only case in which the result is used (see `resume_attempts`).
  std::string resume_rule(RuleId r) {
    const std::string name = "r" + std::to_string(r) + "_resume";
    const std::vector<std::uint32_t> items = body_items(r);
    std::string out = "bool " + name + "(Recording& p, std::uint32_t item) {  // " +
                      g_.rules[r].name + ", taken up\n";
    out += "  p.enter();\n  switch (item) {\n";
    for (std::size_t i = 0; i < items.size(); ++i) {
      const OpNode& op = g_.ops[items[i]];
      if (op.op != Op::Star && op.op != Op::Plus) continue;
      out += "    case " + std::to_string(i + 1) + ":\n";
      out += "      if (!" + repetition_again(items[i]) + "(p)) return false;\n";
      for (std::size_t k = i + 1; k < items.size(); ++k) {
        out += "      " + skip(Variant::Record);
        out += "      if (!" + expr(items[k], Variant::Record) + ") return false;\n";
      }
      out += "      return true;\n";
    }
    out += "    default:\n      return false;\n  }\n}\n\n";
    declarations_ += "bool " + name + "(Recording& p, std::uint32_t item);\n";
    definitions_ += out;
    return name;
  }

  // The repetition `index` in the recording form after a completed attempt.
  std::string repetition_again(std::uint32_t index) {
    const std::string name = "o" + std::to_string(index) + "_again";
    declarations_ += "inline bool " + name + "(Recording& p);\n";
    definitions_ += "[[gnu::always_inline]] inline bool " + name +
                    "(Recording& p) {\n  bool initial = false;\n" +
                    repetition(index, Variant::Record) + "  return true;\n}\n\n";
    return name;
  }

  // The table of x in x* or x+ when x is a set of ASCII characters and no skip runs between the
  // repetitions; empty otherwise.
  std::string token_set(const OpNode& op, Variant v) {
    const OpNode& item = g_.ops[op.a];
    if (v != Variant::Atomic || item.op != Op::Set || !g_.sets[item.a].ascii_only()) return "";
    return ascii_table(g_.sets[item.a].ascii);
  }

  // Items in order with the skip between them; a failure drops what the earlier ones did.
  // With `hands`, the sequence is (in) the body of a rule that hands over its children (see
  // `handing_rule`) and its repetitions do; with `numbered`, it is the body itself, whose items'
  // repetitions set checkpoints.
  std::string sequence(const std::vector<std::uint32_t>& items, Variant v, bool hands = false,
                       bool numbered = false) {
    if (items.empty()) return "  return true;\n";
    const bool nodes = v == Variant::Nodes;
    bool records = items.size() > 1 && skip_records();
    for (std::uint32_t index : items) records = records || op_records(index);
    std::string out = "  const std::size_t pos = p.pos;\n";
    if (nodes) out += "  const std::size_t nodes = p.count;\n";
    const std::string undo = " {\n" + reached(v, records, 4) + "    p.pos = pos;\n" +
                             (nodes ? "    p.drop(nodes);\n" : "") + "    return false;\n  }\n";
    for (std::size_t i = 0; i < items.size(); ++i) {
      const auto item = static_cast<std::uint32_t>(numbered ? i + 1 : 0);
      const std::string call = hands ? handing(items[i], item) : expr(items[i], v);
      if (i == 0) {
        out += "  if (!" + call + ") return false;\n";
        continue;
      }
      const std::string s = skip(v);
      if (!s.empty()) out += "  " + s;
      out += "  if (!" + call + ")" + undo;
    }
    return out + "  return true;\n";
  }

  // The body of x* or x+ (op `index`): for x+ a first x, then the loop. With `hands` (and an
  // `item` number), see `sequence`.
  std::string repeat(std::uint32_t index, Variant v, bool hands = false, std::uint32_t item = 0) {
    const OpNode& op = g_.ops[index];
    std::string out;
    if (op.op == Op::Plus) out = "  if (!" + expr(op.a, v) + ") return false;\n  " + skip(v);
    return out + "  bool initial = true;\n" + repetition(index, v, hands, item) + "  return true;\n";
  }

  // The loop of x* (and of x+ after its first x): every attempt but the first is preceded by the
  // skip, which a failed attempt gives back; an attempt that consumes nothing ends it. Bytes that
  // x surely takes one at a time, with nothing else happening, are taken in a tight loop. A loop
  // that hands over does so after each completed attempt, and sets a checkpoint when numbered.
  std::string repetition(std::uint32_t index, Variant v, bool hands = false,
                         std::uint32_t item = 0) {
    const OpNode& op = g_.ops[index];
    const bool nodes = v == Variant::Nodes;
    std::string out = "  for (;;) {\n";
    if (op.b) {
      const Ascii& accept = g_.accepts[op.b - 1][v == Variant::Atomic ? 0 : 1];
      if (!accept.empty()) {
        const std::string set = ascii_table(accept.w);
        out += "    if (initial && p.pos < p.len && has(" + set + ", p.text[p.pos])) {\n";
        out += "      ++p.pos;\n      initial = false;\n    }\n";
        out += "    if (!initial)\n      while (p.pos < p.len && has(" + set + ", p.text[p.pos])";
        if (v != Variant::Atomic) out += " && !has(kSkipFirst, p.text[p.pos])";
        out += ") ++p.pos;\n";
      }
    }
    out += "    const std::size_t pos = p.pos;\n";
    if (nodes) out += "    const std::size_t nodes = p.count;\n";
    const std::string s = skip(v);
    if (!s.empty()) out += "    if (!initial) " + s;
    const bool records = !followed_[index] && (op_records(op.a) || skip_records());
    out += "    if (!" + expr(op.a, v) + ") {\n" + reached(v, records, 6) + "      p.pos = pos;\n";
    if (nodes) out += "      p.drop(nodes);\n";
    out += "      return true;\n    }\n";
    out += "    if (p.pos == pos) return true;\n";
    if (hands) out += "    p.hand_over();\n";
    if (item) out += "    p.checkpoint(" + std::to_string(item) + ");\n";
    out += "    initial = false;\n  }\n";
    return out;
  }

  // The implicit skip, WHITESPACE* (COMMENT WHITESPACE*)*, for the two variants that run it.
  std::string skip_functions() {
    if (g_.whitespace < 0 && g_.comment < 0) return "";
    std::string out;
    for (Variant v : {Variant::Nodes, Variant::Look, Variant::Record}) {
      const std::string sv = suffix(v);
      const std::string run = run_type(v);
      out += "inline void whitespace_" + sv + "(" + run + "& p) {\n";
      if (g_.whitespace >= 0) {
        out += "  for (;;) {\n";
        if (!g_.whitespace_accept.empty()) {
          out += "    while (p.pos < p.len && has(" + ascii_table(g_.whitespace_accept.w) +
                 ", p.text[p.pos])) ++p.pos;\n";
        }
        out += "    const std::size_t pos = p.pos;\n";
        out += "    if (!" + call(static_cast<RuleId>(g_.whitespace), v) + " || p.pos == pos) return;\n";
        out += "  }\n";
      } else {
        out += "  (void)p;\n";
      }
      out += "}\n\n";
      // The test for the common case, nothing to skip, is inlined where the skip runs.
      out += "[[gnu::noinline]] void skip_more_" + sv + "(" + run + "& p) {\n";
      out += "  whitespace_" + sv + "(p);\n";
      if (g_.comment >= 0) {
        out += "  for (;;) {\n    const std::size_t pos = p.pos;\n";
        out += "    if (!" + call(static_cast<RuleId>(g_.comment), v) + ") return;\n";
        out += "    whitespace_" + sv + "(p);\n    if (p.pos == pos) return;\n  }\n";
      }
      out += "}\n\n";
      // Past the white space taken in the tight loop, the skip goes on only at a byte that can
      // begin WHITESPACE or COMMENT: at any other, both calls fail without consuming. A grammar
      // whose lookaheads never skip leaves the look variant unused.
      out += "[[gnu::always_inline, maybe_unused]] inline void skip_" + sv + "(" + run + "& p) {\n";
      out += "  if (!has(kSkipFirst, p.peek())) return;\n";
      if (g_.whitespace >= 0 && !g_.whitespace_accept.empty()) {
        out += "  while (p.pos < p.len && has(" + ascii_table(g_.whitespace_accept.w) +
               ", p.text[p.pos])) ++p.pos;\n";
        out += "  if (has(kSkipFirst, p.peek())) skip_more_" + sv + "(p);\n";
      } else {
        out += "  skip_more_" + sv + "(p);\n";
      }
      out += "}\n\n";
    }
    return out;
  }

  // An entry function: `signature`, then a switch on the entry rule whose case for each rule is
  // `body(rule, handing, memos)`, with `handing` whether the rule hands over its children and
  // `memos` the number of memo slots.
  template <class Body>
  std::string entry_switch(const std::string& signature, Body body) const {
    std::string out = signature + " {\n  using namespace vorn::peg::compiled;\n  switch (entry) {\n";
    const std::vector<RuleId> handing = handing_rules();
    const std::string memos = std::to_string(memo_slots_.size());
    for (std::size_t r = 0; r < g_.rules.size(); ++r) {
      const auto rule = static_cast<RuleId>(r);
      out += "    case " + std::to_string(r) + ":\n";
      out += body(rule, std::find(handing.begin(), handing.end(), rule) != handing.end(), memos);
    }
    out += "    default:\n      return false;\n  }\n}\n";
    return out;
  }

  std::string entry() {
    return entry_switch(
        "bool " + names_.parser +
            "(vorn::peg::RuleId entry, std::string_view text, vorn::peg::NodeList& nodes, "
            "std::uint32_t depth_limit, vorn::peg::NodeSink* sink, vorn::peg::Resume& resume)",
        [this](RuleId rule, bool handing, const std::string& memos) {
          std::string out;
          if (handing) {
            out += "      if (sink)\n        return run_entry<" + memos + ">([](Run& p) { return " +
                   guarded(rule, Variant::Nodes, handing_rule(rule) + "(p)") +
                   "; }, text, nodes, depth_limit, sink, resume);\n";
          }
          return out + "      return run_entry<" + memos + ">([](Run& p) { return " +
                 call(rule, Variant::Nodes) + "; }, text, nodes, depth_limit, nullptr, resume);\n";
        });
  }

  // The recording form's entry (see `CompiledParser::attempts`): a rule that hands over is taken
  // up at the checkpoint where one is given, and run from the start where that cannot decide.
  std::string attempts_entry() {
    return "\n" + entry_switch(
        "bool " + names_.attempts +
            "(vorn::peg::RuleId entry, std::string_view text, std::uint32_t depth_limit, "
            "const vorn::peg::Resume& from, vorn::peg::Error& error)",
        [this](RuleId rule, bool handing, const std::string& memos) {
          std::string out;
          if (handing) {
            out += "      if (from.item != 0 && resume_attempts<" + memos + ">(" + resume_rule(rule) +
                   ", from, text, depth_limit, error))\n        return true;\n";
          }
          return out + "      return run_attempts<" + memos + ">([](Recording& p) { return " +
                 call(rule, Variant::Record) + "; }, text, depth_limit, error);\n";
        });
  }

  const Grammar::Impl& g_;
  const GeneratedNames& names_;
  std::string tables_;
  std::string declarations_;
  std::string definitions_;
  std::vector<std::pair<RuleId, Variant>> pending_;
  std::set<std::pair<RuleId, Variant>> rules_done_;
  std::set<std::pair<std::uint32_t, Variant>> ops_done_;
  std::set<std::uint32_t> handing_done_;  // ops written in their handing form
  std::vector<bool> followed_;            // see `find_followed_ops`
  std::map<RuleId, std::string> first_sets_;
  std::map<RuleId, std::string> static_tables_;
  std::map<std::array<std::uint64_t, 2>, std::string> ascii_tables_;
  std::size_t range_tables_ = 0;
  std::map<RuleId, std::size_t> memo_slots_;  // memoised rules and their slots
  std::vector<bool> records_inside_;  // per rule, see `records_inside`
  std::map<std::pair<RuleId, bool>, std::uint32_t> heights_;
};

// The bytes of `text` as a C++ string literal, every byte a hex escape, 32 to a line.
std::string string_literal(std::string_view text) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (i > 0 && i % 32 == 0) out += "\"\n    \"";
    char buf[8];
    std::snprintf(buf, sizeof buf, "\\x%02x", static_cast<unsigned char>(text[i]));
    out += buf;
  }
  return out + "\"";
}

std::string banner(const GeneratedNames& names) {
  return "// Generated from " + names.grammar_file + " at build time; do not edit.\n";
}

}  // namespace

std::string generate_header(const Grammar& grammar, const GeneratedNames& names) {
  const Grammar::Impl& g = grammar.impl();
  const std::string count = std::to_string(g.rules.size());
  std::string out = banner(names);
  out += "#pragma once\n\n#include <array>\n#include <cstddef>\n#include <cstdint>\n";
  out += "#include <string_view>\n#include <vector>\n\n#include \"peg/peg.hpp\"\n\n";
  out += "namespace " + names.name_space + " {\n\n";
  out += "// The grammar's rules in grammar order; each value's text is its rule name.\n";
  out += "enum class " + names.enum_name + " : " + names.enum_type + " {\n";
  for (std::size_t r = 0; r < g.rules.size(); ++r) {
    const std::string& name = g.rules[r].name;
    const bool clash = std::find(names.underscored.begin(), names.underscored.end(), name) !=
                       names.underscored.end();
    out += "  " + name + (clash ? "_" : "") + " = " + std::to_string(r) + ",\n";
  }
  out += "};\n\n";
  out += "inline constexpr std::size_t " + names.count + " = " + count + ";\n\n";
  out += "inline constexpr std::array<std::string_view, " + count + "> " + names.names + " = {\n";
  for (const RuleInfo& rule : g.rules) out += "    \"" + rule.name + "\",\n";
  out += "};\n\n";
  out += "// The rule lines the enumeration was generated from.\n";
  out += "extern const std::string_view " + names.lines + ";\n";
  if (!names.parser.empty()) {
    out += "\n// The parser generated from them, in its two forms (a peg::CompiledParser).\n";
    out += "bool " + names.parser +
           "(peg::RuleId entry, std::string_view text, peg::NodeList& nodes, "
           "std::uint32_t depth_limit, peg::NodeSink* sink, peg::Resume& resume);\n";
    out += "bool " + names.attempts +
           "(peg::RuleId entry, std::string_view text, std::uint32_t depth_limit, "
           "const peg::Resume& from, peg::Error& error);\n";
  }
  out += "\n}  // namespace " + names.name_space + "\n";
  return out;
}

std::string generate_source(const Grammar& grammar, std::string_view rule_lines,
                            const GeneratedNames& names) {
  std::string out = banner(names);
  out += "#include \"" + names.header + "\"\n";
  if (!names.parser.empty()) out += "#include \"peg/compiled.hpp\"\n";
  out += "\nnamespace " + names.name_space + " {\n\n";
  out += "const std::string_view " + names.lines + "(\n    " + string_literal(rule_lines) + ", " +
         std::to_string(rule_lines.size()) + ");\n\n";
  if (!names.parser.empty()) out += ParserWriter(grammar.impl(), names).write();
  out += "\n}  // namespace " + names.name_space + "\n";
  return out;
}

}  // namespace vorn::peg
