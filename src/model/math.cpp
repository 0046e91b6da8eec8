/*
 * Parses arithmetic text into a MathExpr tree with a precedence-climbing reader, and provides
 * error formatting and queries over finished trees. parse_math trims the text. parse_math_expr
 * then reads a primary and loops over binary operators, recursing for parentheses, calls, unary
 * minus and right operands, while MathReader's depth counter bounds that recursion. Failures
 * travel back as MathError values carrying an offset into the trimmed text.
 */
#include "model/math.hpp"

#include <charconv>
#include <limits>
#include <vector>

#include "text/trim.hpp"

namespace vorn {

namespace {

// Moves each non-null child of a node into `out`, leaving the node's child pointers empty. Nodes
// of other kinds have no children to move.
void take_children(MathExpr& node, std::vector<std::unique_ptr<MathExpr>>& out) {
  auto take = [&out](std::unique_ptr<MathExpr>& child) {
    if (child) out.push_back(std::move(child));
  };
  if (auto* b = std::get_if<MathExpr::Binary>(&node.value)) {
    take(b->left);
    take(b->right);
  } else if (auto* n = std::get_if<MathExpr::Neg>(&node.value)) {
    take(n->operand);
  } else if (auto* c1 = std::get_if<MathExpr::Call1>(&node.value)) {
    take(c1->arg);
  } else if (auto* c2 = std::get_if<MathExpr::Call2>(&node.value)) {
    take(c2->first);
    take(c2->second);
  }
}

}  // namespace

// A chain such as 1+1+1+... is built in the parse loop without raising the depth, so trees can
// nest far beyond max_depth. The explicit stack keeps destruction from recursing once per level.
MathExpr::~MathExpr() {
  std::vector<std::unique_ptr<MathExpr>> pending;
  take_children(*this, pending);
  while (!pending.empty()) {
    std::unique_ptr<MathExpr> node = std::move(pending.back());
    pending.pop_back();
    take_children(*node, pending);
    // `node` is freed here with no children left, so its own destructor does not recurse.
  }
}

namespace {

// Deeper nesting than this is refused instead of recursing further.
constexpr std::uint32_t max_depth = 64;
constexpr double pi_value = 3.141592653589793;
constexpr double e_value = 2.718281828459045;

// text is the already-trimmed input, and depth counts the parse_math_expr calls currently active.
struct MathReader {
  std::string_view text;
  std::uint64_t position = 0;
  std::uint32_t depth = 0;
};

using MathResult = std::variant<MathExpr, MathError>;

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ident_start(char c) { return is_alpha(c) || c == '_'; }
bool is_ident_char(char c) { return is_ident_start(c) || is_digit(c); }
// Only ASCII blanks separate tokens; vertical tab is not one of them.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

bool at_end(const MathReader& r) { return r.position >= r.text.size(); }
char peek(const MathReader& r) { return r.text[r.position]; }

void skip_blanks(MathReader& r) {
  while (!at_end(r) && is_blank(peek(r))) ++r.position;
}

MathResult unexpected(std::string expected, std::uint64_t position) {
  return MathError{MathError::UnexpectedToken{std::move(expected), position}};
}

MathResult unclosed(std::uint64_t position) {
  return MathError{MathError::UnclosedDelimiter{position}};
}

// Only called on results already checked with failed, so the variant holds a MathExpr.
std::unique_ptr<MathExpr> box(MathResult&& result) {
  return std::make_unique<MathExpr>(std::get<MathExpr>(std::move(result)));
}

bool failed(const MathResult& result) { return std::holds_alternative<MathError>(result); }

// Decimal literal: digits with at most one point and at least one digit, then an optional exponent
// with at least one digit. Out-of-range values become infinity or zero rather than failing.
bool convert_decimal(std::string_view literal, double& out) {
  std::size_t i = 0;
  const std::size_t n = literal.size();
  std::size_t int_digits = 0;
  std::size_t int_leading_zeros = 0;
  bool leading = true;
  while (i < n && is_digit(literal[i])) {
    if (leading && literal[i] == '0') {
      ++int_leading_zeros;
    } else {
      leading = false;
    }
    ++int_digits;
    ++i;
  }
  std::size_t frac_digits = 0;
  std::size_t frac_leading_zeros = 0;
  if (i < n && literal[i] == '.') {
    ++i;
    leading = true;
    while (i < n && is_digit(literal[i])) {
      if (leading && literal[i] == '0') {
        ++frac_leading_zeros;
      } else {
        leading = false;
      }
      ++frac_digits;
      ++i;
    }
  }
  // Rejects literals with no digits, such as "." or ".e5".
  if (int_digits + frac_digits == 0) return false;
  std::int64_t exponent = 0;
  if (i < n && (literal[i] == 'e' || literal[i] == 'E')) {
    ++i;
    bool negative = false;
    if (i < n && (literal[i] == '+' || literal[i] == '-')) {
      negative = literal[i] == '-';
      ++i;
    }
    const std::size_t exp_start = i;
    while (i < n && is_digit(literal[i])) {
      // Stops accumulating once the exponent reaches a billion, so a huge exponent cannot
      // overflow. Past that point it only decides the sign of the magnitude below.
      if (exponent < 1'000'000'000) exponent = exponent * 10 + (literal[i] - '0');
      ++i;
    }
    if (i == exp_start) return false;
    if (negative) exponent = -exponent;
  }
  // Trailing characters, such as the second point in "1.2.3", make the literal invalid.
  if (i != n) return false;

  const auto result = std::from_chars(literal.data(), literal.data() + n, out, std::chars_format::general);
  if (result.ec == std::errc::result_out_of_range) {
    // Decimal magnitude of the first significant digit decides between overflow and underflow.
    const std::int64_t significant_int = static_cast<std::int64_t>(int_digits - int_leading_zeros);
    // For "1e400" there is one significant integer digit, so the magnitude is 1 + 400 = 401 and
    // the value is infinity. For "0.001e-400" there is no significant integer digit and there are
    // two leading fractional zeros, so the magnitude is -400 - 2 = -402 and the value is 0.
    const std::int64_t magnitude = significant_int > 0
                                       ? significant_int + exponent
                                       : exponent - static_cast<std::int64_t>(frac_leading_zeros);
    out = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    return true;
  }
  return result.ec == std::errc{} && result.ptr == literal.data() + n;
}

MathResult parse_math_expr(MathReader& r, std::uint8_t min_power);

MathResult parse_number(MathReader& r) {
  const std::uint64_t start = r.position;
  while (!at_end(r) && (is_digit(peek(r)) || peek(r) == '.')) ++r.position;
  // An e or E joins the number only when a sign or digit follows. In "2e" the literal is "2", and
  // the e is left for parse_math to report as leftover input.
  if (!at_end(r) && (peek(r) == 'e' || peek(r) == 'E') && r.position + 1 < r.text.size()) {
    const char next = r.text[r.position + 1];
    if (next == '+' || next == '-' || is_digit(next)) {
      r.position += (next == '+' || next == '-') ? 2 : 1;
      while (!at_end(r) && is_digit(peek(r))) ++r.position;
    }
  }
  const std::string_view literal = r.text.substr(start, r.position - start);
  double value = 0;
  if (!convert_decimal(literal, value)) {
    std::string expected = "valid number (got '";
    expected.append(literal);
    expected += "')";
    return unexpected(std::move(expected), start);
  }
  return MathExpr{MathExpr::Number{value}};
}

MathResult parse_identifier(MathReader& r) {
  const std::uint64_t start = r.position;
  while (!at_end(r) && is_ident_char(peek(r))) ++r.position;
  const std::string_view name = r.text.substr(start, r.position - start);
  // pi and e are returned before any call or field check, so they never become variables or calls.
  if (name == "pi") return MathExpr{MathExpr::Number{pi_value}};
  if (name == "e") return MathExpr{MathExpr::Number{e_value}};

  // Blanks may sit between a name and its opening parenthesis, so "sin (x)" is a call.
  skip_blanks(r);
  if (!at_end(r) && peek(r) == '(') {
    ++r.position;
    MathResult first = parse_math_expr(r, 0);
    if (failed(first)) return first;
    skip_blanks(r);
    if (!at_end(r) && peek(r) == ',') {
      ++r.position;
      MathResult second = parse_math_expr(r, 0);
      if (failed(second)) return second;
      skip_blanks(r);
      // At most two arguments are read; a third comma reaches this check and is reported as an
      // unclosed delimiter.
      if (at_end(r) || peek(r) != ')') return unclosed(r.position);
      ++r.position;
      return MathExpr{MathExpr::Call2{std::string(name), box(std::move(first)), box(std::move(second))}};
    }
    if (at_end(r) || peek(r) != ')') return unclosed(r.position);
    ++r.position;
    return MathExpr{MathExpr::Call1{std::string(name), box(std::move(first))}};
  }
  // A field is taken only when an identifier start follows the point, with no blanks around it. So
  // "a.b" is Qualified, while "a.5" leaves the point unread.
  if (!at_end(r) && peek(r) == '.' && r.position + 1 < r.text.size() &&
      is_ident_start(r.text[r.position + 1])) {
    ++r.position;
    const std::uint64_t field_start = r.position;
    while (!at_end(r) && is_ident_char(peek(r))) ++r.position;
    return MathExpr{MathExpr::Qualified{
        std::string(name), std::string(r.text.substr(field_start, r.position - field_start))}};
  }
  return MathExpr{MathExpr::Variable{std::string(name)}};
}

MathResult parse_primary(MathReader& r) {
  // Only reached after parse_math_expr has checked at_end, so a character is present.
  const char c = peek(r);
  if (c == '(') {
    ++r.position;
    MathResult inner = parse_math_expr(r, 0);
    if (failed(inner)) return inner;
    skip_blanks(r);
    if (at_end(r) || peek(r) != ')') return unclosed(r.position);
    ++r.position;
    return inner;
  }
  if (c == '-') {
    ++r.position;
    // Minimum power 5 lets only ^ bind inside the negation: "-2^2" is -(2^2), while "-a*b" is
    // (-a)*b.
    MathResult operand = parse_math_expr(r, 5);
    if (failed(operand)) return operand;
    return MathExpr{MathExpr::Neg{box(std::move(operand))}};
  }
  if (is_digit(c) || c == '.') return parse_number(r);
  // U+03C0 (pi) in UTF-8
  if (c == '\xCF' && r.position + 1 < r.text.size() && r.text[r.position + 1] == '\x80') {
    r.position += 2;
    return MathExpr{MathExpr::Number{pi_value}};
  }
  if (is_ident_start(c)) return parse_identifier(r);
  return unexpected("expression", r.position);
}

MathResult parse_math_expr(MathReader& r, std::uint8_t min_power) {
  // The top-level call already holds one level, so 64 nested opening parentheses reach a 65th call
  // and are refused.
  if (r.depth + 1 > max_depth) return unexpected("expression (recursion limit exceeded)", r.position);
  ++r.depth;
  struct DepthGuard {
    MathReader& r;
    ~DepthGuard() { --r.depth; }
  } guard{r};

  skip_blanks(r);
  if (at_end(r)) return unexpected("expression", r.position);
  MathResult left = parse_primary(r);
  if (failed(left)) return left;

  for (;;) {
    skip_blanks(r);
    if (at_end(r)) return left;
    MathOp op;
    std::uint8_t left_power;
    std::uint8_t right_min;
    switch (peek(r)) {
      case '+': op = MathOp::Add, left_power = 1, right_min = 2; break;
      case '-': op = MathOp::Sub, left_power = 1, right_min = 2; break;
      case '*': op = MathOp::Mul, left_power = 3, right_min = 4; break;
      case '/': op = MathOp::Div, left_power = 3, right_min = 4; break;
      // `^` binds at every level, unary minus included.
      case '^': op = MathOp::Pow, left_power = std::numeric_limits<std::uint8_t>::max(), right_min = 5; break;
      // Any other character, such as ')' or ',', ends this level and is left for the caller.
      default: return left;
    }
    // For "a+b+c": after a, + has left power 1 ≥ 0, so b is read with minimum 2. Inside that call
    // the next + has power 1 < 2 and returns, giving (a+b)+c. For ^, the right minimum 5 is below
    // its own left power, so "2^3^2" groups as 2^(3^2).
    if (left_power < min_power) return left;
    ++r.position;
    MathResult right = parse_math_expr(r, right_min);
    if (failed(right)) return right;
    MathExpr node{MathExpr::Binary{op, box(std::move(left)), box(std::move(right))}};
    left = std::move(node);
  }
}

}  // namespace

std::variant<MathExpr, MathError> parse_math(std::string_view text) {
  // Error positions count from the start of the trimmed text, not the original.
  const std::string_view trimmed = trim_unicode(text);
  if (trimmed.empty()) return MathError{MathError::Empty{}};
  MathReader reader{trimmed};
  MathResult result = parse_math_expr(reader, 0);
  if (failed(result)) return result;
  skip_blanks(reader);
  // Leftover input, such as a stray ')' or a trailing e, is reported at its offset.
  if (!at_end(reader)) return unexpected("end of expression", reader.position);
  return result;
}

std::string format_math_error(const MathError& error) {
  if (const auto* token = std::get_if<MathError::UnexpectedToken>(&error.value)) {
    return "unexpected token at " + std::to_string(token->position) + ": expected " + token->expected;
  }
  if (const auto* unclosed_error = std::get_if<MathError::UnclosedDelimiter>(&error.value)) {
    return "unclosed delimiter at " + std::to_string(unclosed_error->position);
  }
  return "math expression is empty";
}

// Only plain variables are collected; pi, e, function names and qualified references are not.
std::set<std::string> math_free_variables(const MathExpr& expr) {
  std::set<std::string> names;
  walk_math_expr(expr, [&names](const MathExpr& node) {
    if (const auto* v = std::get_if<MathExpr::Variable>(&node.value)) names.insert(v->name);
  });
  return names;
}

// Adds to the caller's set instead of replacing it, so references from several expressions can be
// gathered into one set.
void math_qualified_refs(const MathExpr& expr, std::set<std::pair<std::string, std::string>>& refs) {
  walk_math_expr(expr, [&refs](const MathExpr& node) {
    if (const auto* q = std::get_if<MathExpr::Qualified>(&node.value)) refs.emplace(q->object, q->field);
  });
}

}  // namespace vorn
