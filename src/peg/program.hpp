// The loaded form of a rule-line grammar: its rules compiled to a flat vector of ops, with the
// results of the static first-byte analysis. Shared by the interpreter (peg.cpp) and the parser
// generator (codegen.cpp); users of the engine need only peg.hpp.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "peg/peg.hpp"

namespace vorn::peg {

inline constexpr unsigned kEnd = 256;  // lookahead symbol for the end of the text

// A set over the 256 byte values and kEnd.
struct ByteSet {
  std::array<std::uint64_t, 5> w{};
  bool test(unsigned c) const { return (w[c >> 6] >> (c & 63)) & 1U; }
  void set(unsigned c) { w[c >> 6] |= std::uint64_t{1} << (c & 63); }
  void set_range(unsigned lo, unsigned hi) {
    for (unsigned c = lo; c <= hi; ++c) set(c);
  }
  void add(const ByteSet& o) {
    for (std::size_t i = 0; i < w.size(); ++i) w[i] |= o.w[i];
  }
  bool full() const { return (w[0] & w[1] & w[2] & w[3]) == ~std::uint64_t{0} && (w[4] & 1U); }
  static ByteSet all() {
    ByteSet s;
    s.set_range(0, kEnd);
    return s;
  }
};

// A set of ASCII bytes.
struct Ascii {
  std::array<std::uint64_t, 2> w{};
  bool test(unsigned c) const { return c < 0x80 && ((w[c >> 6] >> (c & 63)) & 1U); }
  void set(unsigned c) { w[c >> 6] |= std::uint64_t{1} << (c & 63); }
  bool empty() const { return (w[0] | w[1]) == 0; }
};

enum class Op : std::uint8_t {
  Literal,  // a = offset into literal pool, b = length
  Set,      // a = char set index
  Any,
  Start,
  Call,     // a = rule
  Seq,      // a = first index into kids, b = count
  Choice,   // a = first index into kids, b = count
  Opt,      // a = child
  Star,     // a = child, b = 1 + index into accepts, or 0
  Plus,     // a = child, b = 1 + index into accepts, or 0
  Repeat,   // a = child, b = count
  Not,     // a = child
  And,     // a = child
};

struct OpNode {
  Op op;
  std::uint32_t a = 0;
  std::uint32_t b = 0;
  // For x* where x is `!L ANY` with a literal L starting with an ASCII byte: 1 + index into
  // `Grammar::Impl::scans`, else 0.
  std::uint32_t scan = 0;
};

// The closing literal of a scan, as offset and length into the literal pool.
struct Scan {
  std::uint32_t offset = 0;
  std::uint32_t length = 0;
};

struct CharSet {
  std::array<std::uint64_t, 2> ascii{};
  std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges;  // non-ASCII parts
  void add(std::uint32_t lo, std::uint32_t hi) {
    for (std::uint32_t c = lo; c <= hi && c < 0x80; ++c) ascii[c >> 6] |= std::uint64_t{1} << (c & 63);
    if (hi >= 0x80) ranges.emplace_back(std::max<std::uint32_t>(lo, 0x80), hi);
  }
  bool ascii_only() const { return ranges.empty(); }
  bool has_ascii(unsigned c) const { return (ascii[c >> 6] >> (c & 63)) & 1U; }
  bool contains(std::uint32_t c) const {
    if (c < 0x80) return has_ascii(c);
    for (auto [lo, hi] : ranges)
      if (c >= lo && c <= hi) return true;
    return false;
  }
};

struct RuleInfo {
  std::string name;
  RuleKind kind = RuleKind::Normal;
  std::uint32_t body = 0;
  // The static outcome (see `Analyser`): at a lookahead symbol outside `first`, a call fails (or,
  // for some silent rules, succeeds) without consuming and leaves `static_entries` as attempt
  // records in non-atomic mode outside negative lookahead, and no record otherwise. A plain run of
  // that call nests at most `static_depth` rule levels, itself included.
  ByteSet first = ByteSet::all();
  bool static_ok = false;
  std::vector<RuleId> static_entries;
  std::uint32_t static_depth = 0;
  bool silent() const { return kind == RuleKind::Silent || kind == RuleKind::SilentAtomic; }
  bool atomic() const { return kind == RuleKind::Atomic || kind == RuleKind::SilentAtomic; }
};

// The loaded grammar.
struct Grammar::Impl {
  std::vector<RuleInfo> rules;
  std::vector<OpNode> ops;
  std::vector<std::uint32_t> kids;
  std::string literals;
  std::vector<CharSet> sets;
  std::vector<Scan> scans;
  int whitespace = -1;
  int comment = -1;
  // The bytes at which the implicit skip may do something: elsewhere its WHITESPACE and COMMENT
  // calls fail without consuming or recording.
  ByteSet skip_first = ByteSet::all();
  // ASCII bytes at which one WHITESPACE call from the skip surely consumes just that byte and
  // nothing else happens (no node, no record).
  Ascii whitespace_accept;
  // For x* and x+ (indexed by the op's `b` - 1): ASCII bytes at which x surely consumes just that
  // byte without nodes or records, for atomic and for non-atomic mode. Lets repetitions over
  // characters run as tight loops.
  std::vector<std::array<Ascii, 2>> accepts;
  // The most rule levels that a plain run nests for what one shortcut stands for (a static call,
  // one character-loop step, a skipped skip). Shortcuts apply only while that many levels remain
  // below the nesting bound, so a parse hits the bound exactly where a plain run does.
  std::uint32_t shortcut_margin = 0;
  // The parser generated from the same rule lines, when the program carries one.
  CompiledParser compiled;
};

}  // namespace vorn::peg
