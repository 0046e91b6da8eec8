// The calcs step of module lowering: one id set over variables and formulas, defaults against
// declared types, the names a formula uses, the one cycle finding per module, and the calc style.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/build_ir.hpp"
#include "model/lower_calcs.hpp"
#include "model_support.hpp"

namespace vorn {
namespace {

using test::render;

// Spans on distinct lines, so a finding's line tells which entry it belongs to.
Span line_span(std::uint32_t line) { return Span{line * 100, line * 100 + 10, line, 5}; }

// Collects the ids of lowered formulas in order, so a test can check which formulas survive and in
// what sequence.
std::vector<std::string> formula_ids(const std::vector<IrCalcFormula>& formulas) {
  std::vector<std::string> ids;
  for (const IrCalcFormula& formula : formulas) ids.push_back(formula.id);
  return ids;
}

TEST(LowerCalcs, DefaultsMustFitTheDeclaredType) {
  struct Case {
    std::string_view name;
    Expr default_;
    std::optional<std::string> type;
    std::uint8_t value_type;
    std::vector<std::string> findings;
  };
  // The mismatch finding renders with a trailing severity and kind field that the unknown-type
  // finding lacks; each expected message is these two halves around a type name.
  const std::string mismatch = "E_CALC_004|default value for calc var `v` does not match declared type `";
  const std::string warning = "`|1:5|severity 1 kind 0";
  // Each case gives the value_type code expected after lowering: a mismatched default still gets
  // the declared type's code, and an unknown type gets the same code as no type at all.
  const Case cases[] = {
      {"quantity as Float", Expr::SiValue{4.7, "k", {}}, "Float", 7, {mismatch + "Float" + warning}},
      {"int as Ohm", Expr::Integer{100, {}}, "Ohm", 0, {}},
      {"float as Farad", Expr::Float{1.5, {}}, "Farad", 1, {}},
      {"quantity as Watt", Expr::SiValue{2, "m", {}}, "Watt", 6, {}},
      {"int as Float", Expr::Integer{3, {}}, "Float", 7, {}},
      {"float as Integer", Expr::Float{1.5, {}}, "Integer", 10, {mismatch + "Integer" + warning}},
      {"int as Integer", Expr::Integer{3, {}}, "Integer", 10, {}},
      {"text as String", Expr::Str{"x", {}}, "String", 11, {}},
      {"int as String", Expr::Integer{3, {}}, "String", 11, {mismatch + "Text" + warning}},
      {"text as Length", Expr::Str{"x", {}}, "Length", 9, {mismatch + "Length" + warning}},
      {"int as Percent", Expr::Integer{5, {}}, "Percent", 8, {}},
      {"unknown type", Expr::Integer{3, {}}, "Mystery", 12, {"E102|unknown parameter type: Mystery|1:5"}},
      {"no type", Expr::Str{"x", {}}, std::nullopt, 12, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CalcVarDef var;
    var.id = "v";
    var.default_ = c.default_;
    var.value_type = c.type;
    // Every case uses the span from line_span(1), so each finding ends in 1:5.
    var.span = line_span(1);
    std::vector<SourceDiagnostic> diagnostics;
    // Only variables are passed; the formulas and the other inputs stay empty.
    auto [vars, formulas] = lower_calcs({var}, {}, {}, {}, diagnostics);
    EXPECT_EQ(render(diagnostics), c.findings);
    ASSERT_EQ(vars.size(), 1u);  // a mismatch or an unknown type keeps the variable
    EXPECT_EQ(vars[0].value_type, c.value_type);
  }
}

constexpr std::string_view ids_text =
    "module M {\n"
    "  calcs {\n"
    "    q: formula \"r\"\n"  // written before the variable q, yet checked after it
    "    r: var 10k type: Ohm label_pos: right place: U1(1, -2) visible: false lock: full_locked\n"
    "    c: var 4.7n style { font_size: 9; }\n"
    "    r: var 1\n"
    "    lost: var 1\n"  // its default becomes a name below
    "    lost: var 2\n"
    "    r: formula \"1\" display: \"{} V\"\n"
    "    f: formula \"r * c + lost\" place: (3, 4) visible: false lock: unlocked style { fill: red; }\n"
    "    f: formula \"nowhere\"\n"
    "    q: var 5\n"
    "  }\n"
    "}\n";

TEST(LowerCalcs, VariablesAndFormulasShareOneIdSetVariablesFirst) {
  const std::string_view text = ids_text;
  ParseResult parsed = parse_source(text);
  ASSERT_TRUE(parsed.diagnostics.empty()) << parsed.diagnostics[0].message;
  parsed.ast.modules.at(0).calc_vars.at(3).default_ = Expr::Ident{"gain", test::span_for(text, "lost: var 1")};
  IrFile file = build_ir(parsed.ast, text);
  // Variables are checked first, in written order: the second r is a duplicate, and the first lost
  // fails on gain and is dropped yet keeps its id, so the second lost is still a duplicate. Then
  // formulas: q collides with the later variable q, r collides with the variable r, f's lost names
  // no surviving variable, and the second f is a duplicate.
  EXPECT_EQ(render(file.diagnostics),
            (std::vector<std::string>{
                "E_CALC_001|duplicate calc entry id `r`|6:5",
                "E300|undefined parameter reference: gain|7:5",
                "E_CALC_001|duplicate calc entry id `lost`|8:5",  // the dropped variable keeps its id
                "E_CALC_001|duplicate calc entry id `q`|3:5",     // formulas come after every variable
                "E_CALC_001|duplicate calc entry id `r`|9:5",
                "E_CALC_002|formula `f` references undefined variable `lost`|10:5",
                "E_CALC_001|duplicate calc entry id `f`|11:5",  // and not checked further
            }));
  const IrModule& m = file.modules.at(0);
  // Only r, c and q survive among the variables: duplicates and the variable whose default failed
  // are dropped, unlike the formulas below.
  ASSERT_EQ(m.calc_vars.size(), 3u);
  EXPECT_EQ(m.calc_vars[2].id, "q");
  const IrCalcVar& r = m.calc_vars[0];
  EXPECT_EQ(r.id, "r");
  EXPECT_EQ(r.default_, (TypedValue{TypedValue::Quantity{10, 5}}));
  EXPECT_EQ(r.label_pos, LabelPos::Right);
  EXPECT_EQ(r.value_type, 0u);
  // place: U1(1, -2) becomes an instance target with offsets 1 and -2 and no rotation or mirror.
  EXPECT_EQ(r.placement, (IrPlacement{PlaceTarget{PlaceTarget::Instance{"U1"}}, 1, -2, Rotation::Absent,
                                      MirrorMode::Absent, std::nullopt}));
  EXPECT_FALSE(r.visible);
  EXPECT_EQ(r.lock, LockLevel::FullLocked);
  // r has no style block, so its style is absent rather than a default CalcStyle.
  EXPECT_EQ(r.style, std::nullopt);
  EXPECT_EQ(r.span.start, text.find("r: var 10k"));

  const IrCalcVar& c = m.calc_vars[1];
  EXPECT_EQ(c.label_pos, LabelPos::None);
  // c has no type clause, so its code is calc_value_type_none; with no place, visible or lock
  // clause it is unplaced, visible, and its lock is Absent.
  EXPECT_EQ(c.value_type, calc_value_type_none);
  EXPECT_EQ(c.placement, std::nullopt);
  EXPECT_TRUE(c.visible);
  EXPECT_EQ(c.lock, LockLevel::Absent);
  // Only font_size is written in c's style, so every other field is absent and label_pos is None.
  EXPECT_EQ(c.style, (CalcStyle{9.0, std::nullopt, std::nullopt, std::nullopt, std::nullopt, LabelPos::None}));

  // Every formula with an id stays, reported or not.
  EXPECT_EQ(formula_ids(m.calc_formulas), (std::vector<std::string>{"q", "r", "f", "f"}));
  // Index 1 is the formula r whose id collides with a variable; it is still lowered with its text
  // and display.
  EXPECT_EQ(m.calc_formulas[1].formula, "1");
  EXPECT_EQ(m.calc_formulas[1].display, "{} V");
  const IrCalcFormula& f = m.calc_formulas[2];
  EXPECT_EQ(f.formula, "r * c + lost");
  EXPECT_EQ(f.placement, (IrPlacement{PlaceTarget{PlaceTarget::Absolute{}}, 3, 4, Rotation::Absent,
                                      MirrorMode::Absent, std::nullopt}));
  EXPECT_FALSE(f.visible);
  EXPECT_EQ(f.lock, LockLevel::Unlocked);
  EXPECT_EQ(f.style->fill, "red");
  // The second f, a duplicate id, is kept too, with visible at its default of true.
  EXPECT_EQ(m.calc_formulas[3].formula, "nowhere");
  EXPECT_TRUE(m.calc_formulas[3].visible);
}

constexpr std::string_view names_text =
    "part Amp {\n"
    "  params {\n"
    "    gain: Float = 2.0\n"
    "  }\n"
    "  symbol: generic\n"
    "}\n"
    "module M {\n"
    "  instances {\n"
    "    U1: Amp(extra: 1)\n"
    "    U2: Elsewhere(k: 2)\n"
    "  }\n"
    "  calcs {\n"
    "    k: var 1\n"
    "    f1: formula \"U1.gain * U1.extra + k + sin(x) * atan2(k, f2) + U1.gain + x\"\n"
    "    f2: formula \"R9.value * zed + y + U2.gain + zed + U2.k + pi\"\n"
    "    f3: formula \"bad +\"\n"
    "    f4: formula \"f3 * 2\"\n"
    "    f5: formula \"(1+2\"\n"
    "  }\n"
    "}\n"
    "part Amp {\n"  // a later part of the same name replaces the first
    "  params {\n"
    "    bias: Float = 0.5\n"
    "    gain: Float = 1.0\n"
    "  }\n"
    "  symbol: generic\n"
    "}\n";

TEST(LowerCalcs, FormulaNamesAreCheckedInWrittenOrder) {
  ParseResult parsed = parse_source(names_text);
  ASSERT_TRUE(parsed.diagnostics.empty()) << parsed.diagnostics[0].message;
  IrFile file = build_ir(parsed.ast, names_text);
  // Within f2 the undefined plain names come before the unknown dotted references, each group in
  // written order, and a name used twice, like x or zed, is reported once. k, the formula f2, pi,
  // U1.gain from the later Amp, and U1.extra and U2.k from the instances' own assignments all
  // resolve.
  EXPECT_EQ(render(file.diagnostics),
            (std::vector<std::string>{
                // Function names are not names: only x is undefined in f1.
                "E_CALC_002|formula `f1` references undefined variable `x`|14:5",
                "E_CALC_002|formula `f2` references undefined variable `zed`|15:5",
                "E_CALC_002|formula `f2` references undefined variable `y`|15:5",
                "E_CALC_006|formula `f2` references unknown parameter `R9.value`|15:5",
                // U2's part is not in this file: only its own assignments are known.
                "E_CALC_006|formula `f2` references unknown parameter `U2.gain`|15:5",
                "E_CALC_005|invalid formula `f3`: unexpected token at 5: expected expression|16:5",
                // f3 is a formula id though it does not parse, and it is not in the cycle check.
                "E_CALC_005|invalid formula `f5`: unclosed delimiter at 4|18:5",
            }));
  EXPECT_EQ(formula_ids(file.modules.at(0).calc_formulas),
            (std::vector<std::string>{"f1", "f2", "f3", "f4", "f5"}));

  // Without the later part, U1.gain is known and U1.bias is not.
  std::string text(names_text);
  // The search starts at 10, so it skips the first part Amp at offset 0 and cuts the text just
  // before the second.
  text.resize(text.find("part Amp {", 10));
  // Seven characters is the length of U1.gain, so the formula now reads U1.bias * U1.extra.
  text.replace(text.find("U1.gain * U1.extra"), 7, "U1.bias");
  file = build_ir(parse_source(text).ast, text);
  ASSERT_FALSE(file.diagnostics.empty());
  // Entry 0 is still the x finding in f1, so the bias finding comes second.
  EXPECT_EQ(render(file.diagnostics)[1], "E_CALC_006|formula `f1` references unknown parameter `U1.bias`|14:5");
}

TEST(LowerCalcs, OneCycleFindingPerModuleNamingTheFirstFormulaLeft) {
  struct Case {
    std::string_view name;
    std::vector<std::pair<std::string, std::string>> formulas;  // id, text; entry i on line i + 1
    std::vector<std::string> findings;
  };
  // Builds the expected cycle finding, which names one formula id and its line.
  auto cycle = [](std::string_view id, int line) {
    return "E_CALC_003|circular dependency detected in calc formulas (involves `" + std::string(id) + "`)|" +
           std::to_string(line) + ":5";
  };
  // As the cases show, the named formula is the first in written order among those left once
  // formulas that no remaining formula uses are taken away: k stays because a uses it, and u goes
  // because nothing uses it.
  const Case cases[] = {
      {"two formulas", {{"a", "b + 1"}, {"b", "a * 2"}}, {cycle("a", 1)}},
      {"two formulas, the other first", {{"b", "a * 2"}, {"a", "b + 1"}}, {cycle("b", 1)}},
      {"self reference", {{"x", "2"}, {"c", "c + 1"}}, {cycle("c", 2)}},
      {"two cycles", {{"p", "p"}, {"q", "r"}, {"r", "q"}}, {cycle("p", 1)}},
      {"a formula behind the cycle comes first", {{"k", "1"}, {"a", "b + k"}, {"b", "a"}}, {cycle("k", 1)}},
      {"a formula in front of the cycle is taken away", {{"u", "a"}, {"a", "b"}, {"b", "a"}}, {cycle("a", 2)}},
      {"chain", {{"a", "b"}, {"b", "c"}, {"c", "1"}}, {}},
      {"diamond", {{"a", "b + c"}, {"b", "d"}, {"c", "d * d"}, {"d", "1"}}, {}},
      {"an invalid formula breaks the cycle",
       {{"a", "b"}, {"b", "a +"}},
       {"E_CALC_005|invalid formula `b`: unexpected token at 3: expected expression|2:5"}},
      {"a duplicate is not in the check", {{"a", "1"}, {"a", "a"}}, {"E_CALC_001|duplicate calc entry id `a`|2:5"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<CalcFormulaDef> formulas;
    for (const auto& [id, text] : c.formulas) {
      CalcFormulaDef formula;
      formula.id = id;
      formula.formula = text;
      formula.span = line_span(static_cast<std::uint32_t>(formulas.size() + 1));
      formulas.push_back(std::move(formula));
    }
    std::vector<SourceDiagnostic> diagnostics;
    auto [vars, lowered] = lower_calcs({}, formulas, {}, {}, diagnostics);
    EXPECT_EQ(render(diagnostics), c.findings);
    // Every formula is kept, including invalid ones and duplicate ids.
    EXPECT_EQ(lowered.size(), formulas.size());
  }
}

TEST(LowerCalcs, LongChainsNeedNoDeepStack) {
  // A chain of formulas each using the next, closed into one cycle at the end, and one formula that
  // is a long operator chain: a recursive cycle search or tree walk would run out of stack here.
  // Their cost is measured by bench_calcs.
  constexpr std::size_t count = 10000;
  std::vector<CalcFormulaDef> formulas(count);
  for (std::size_t i = 0; i < count; ++i) {
    formulas[i].id = "f" + std::to_string(i);
    // The modulo makes the last formula use f0, closing one cycle through all 10000 formulas.
    formulas[i].formula = "f" + std::to_string((i + 1) % count) + " + 1";
    formulas[i].span = line_span(static_cast<std::uint32_t>(i + 1));
  }
  CalcFormulaDef wide;
  wide.id = "wide";
  // 50000 repetitions of f0+ followed by 1 give one formula with 50000 additions.
  for (std::size_t i = 0; i < 50000; ++i) wide.formula += "f0+";
  wide.formula += "1";
  wide.span = line_span(count + 1);
  formulas.push_back(std::move(wide));

  std::vector<SourceDiagnostic> diagnostics;
  auto [vars, lowered] = lower_calcs({}, formulas, {}, {}, diagnostics);
  EXPECT_EQ(render(diagnostics),
            std::vector<std::string>{
                "E_CALC_003|circular dependency detected in calc formulas (involves `f0`)|1:5"});
  EXPECT_EQ(lowered.size(), count + 1);
}

TEST(LowerCalcs, CalcStyleReadsSizesAsWritten) {
  // An empty list gives no style, while a list with only an unrecognized key still gives a default
  // CalcStyle.
  EXPECT_EQ(build_calc_style({}), std::nullopt);
  EXPECT_EQ(build_calc_style({{"color", "red", {}}}), CalcStyle{});

  std::optional<CalcStyle> style = build_calc_style({
      {"font_size", "\"12\"", {}},
      {"font_size", "14mm", {}},  // ignored, unlike plots
      {"font_size", " 16", {}},   // not trimmed
      {"font_weight", "bold", {}},
      {"fill", "\"\"#eee\"", {}},
      {"background", "white", {}},
      {"background", "\"black\"", {}},
      {"text_align", "center", {}},
      {"label_pos", "\"below\"", {}},
      {"label_pos", "middle", {}},
  });
  // font_size keeps the quoted 12 because the two later values are not read as sizes, while
  // background takes the later black, so a valid later value replaces an earlier one.
  EXPECT_EQ(style, (CalcStyle{12.0, "bold", "#eee", "black", "center", LabelPos::None}));
  // A quoted label position is accepted, as above shows.
  EXPECT_EQ(build_calc_style({{"label_pos", "\"above\"", {}}})->label_pos, LabelPos::Above);
}

}  // namespace
}  // namespace vorn
