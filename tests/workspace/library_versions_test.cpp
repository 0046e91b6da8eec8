// The version gate of imported libraries: requirement syntax, matching against the toolchain
// version 0.6.0, and the E_LIB_001 / E_LIB_002 findings with their exact texts.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "workspace/library_versions.hpp"
#include "workspace/version_req.hpp"

namespace vorn {
namespace {

// Builds `count` copies of ">=0.1.0" joined by ", ", e.g. 3 gives ">=0.1.0, >=0.1.0, >=0.1.0", and
// 0 gives an empty string. The table uses it at 32, which must parse and match, and at 33, which
// must fail with the comparator-limit error.
std::string comparators(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += i == 0 ? ">=0.1.0" : ", >=0.1.0";
  return text;
}

// One row of the requirement table. `name` becomes the test name through the generator at the end
// of the instantiation, so each row needs a unique name that gtest accepts as an identifier.
struct ReqCase {
  std::string name;
  std::string requirement;
  // Nothing: matches 0.6.0. "E_LIB_001": parses but does not match. Otherwise the parse error text.
  std::optional<std::string> outcome;
};

// gtest finds this overload by argument-dependent lookup and prints it when a parameterised test
// fails, so a failing row is reported by its name.
void PrintTo(const ReqCase& c, std::ostream* os) { *os << c.name; }

// Marks the rows that must parse but not match. Because `outcome` compares against this text, no
// expected parse-error text may be exactly this string.
const std::string not_met = "E_LIB_001";

class Requirement : public testing::TestWithParam<ReqCase> {};

// Runs one library through check_library_versions with the row's requirement. An absent outcome
// expects no finding. Otherwise it expects exactly one finding, then checks its span, severity,
// kind, code and full message.
TEST_P(Requirement, FindingForLibrary) {
  const ReqCase& c = GetParam();
  // An arbitrary span handed in with the library. The finding must carry it unchanged, which shows
  // the check reports at the span it was given.
  const Span use_span{10, 30, 2, 1};
  // Only the library name and the requirement appear in the messages; the other LibraryInfo fields
  // are filler here.
  auto findings = check_library_versions(
      {LibraryInfo{"@acme/lib", {"A"}, "1.0.0", "MIT", c.requirement, use_span}});
  if (!c.outcome) {
    // gtest builds the streamed message only when the expectation fails. So findings[0] is read
    // only when a finding exists, and it shows the unexpected finding's text.
    EXPECT_TRUE(findings.empty()) << findings[0].message;
    return;
  }
  // ASSERT ends the test on a wrong count, so the index below never runs past the vector.
  ASSERT_EQ(findings.size(), 1u);
  const SourceDiagnostic& f = findings[0];
  EXPECT_EQ(f.span, use_span);
  EXPECT_EQ(f.severity, severity_error);
  EXPECT_EQ(f.kind, FindingKind::Workspace);
  // The not-met message repeats the requirement as written and names the running version 0.6.0.
  if (*c.outcome == not_met) {
    EXPECT_EQ(f.code, "E_LIB_001");
    EXPECT_EQ(f.message, "library '@acme/lib' requires vorn " + c.requirement + ", but running 0.6.0");
  } else {
    // The invalid-requirement message quotes the raw requirement and appends the parser's error
    // after a colon. For "latest" that gives "... requirement 'latest': unexpected character 'l'
    // while parsing major version number".
    EXPECT_EQ(f.code, "E_LIB_002");
    EXPECT_EQ(f.message, "library '@acme/lib' has invalid vorn_version requirement '" +
                             c.requirement + "': " + *c.outcome);
  }
}

// Every row is judged against 0.6.0. A caret on major 0 pins the minor, so "^0.6" matches and
// "^0.5" does not; a bare "0.6.0" acts as a caret. A pre-release sorts below its release, so
// ">=0.6.0-rc.1" matches while "=0.6.0-rc.1" does not. A partial ">0.6" lies above every 0.6.x.
// Leading and trailing spaces are allowed, but a tab is not and is shown escaped in the error.
INSTANTIATE_TEST_SUITE_P(
    Table, Requirement,
    testing::Values(
        ReqCase{"above_running", ">=0.7.0", not_met},
        ReqCase{"at_least_old", ">=0.1.0", std::nullopt},
        ReqCase{"caret_minor", "^0.6", std::nullopt},
        ReqCase{"tilde_patch", "~0.6.0", std::nullopt},
        ReqCase{"prerelease_sorts_below_release", ">=0.6.0-rc.1", std::nullopt},
        ReqCase{"greater_than_prerelease", ">0.6.0-rc.1", std::nullopt},
        ReqCase{"exact_prerelease_is_not_release", "=0.6.0-rc.1", not_met},
        ReqCase{"caret_older_minor", "^0.5", not_met},
        ReqCase{"bare_version_is_caret", "0.6.0", std::nullopt},
        ReqCase{"bare_higher_patch", "0.6.1", not_met},
        ReqCase{"caret_zero_zero", "^0.0.1", not_met},
        ReqCase{"caret_major_only", "^0", std::nullopt},
        ReqCase{"tilde_other_minor", "~0.5", not_met},
        ReqCase{"tilde_major_only", "~0", std::nullopt},
        ReqCase{"exact", "=0.6.0", std::nullopt},
        ReqCase{"exact_minor_only", "=0.6", std::nullopt},
        ReqCase{"less_partial", "<0.7", std::nullopt},
        ReqCase{"less_same", "<0.6.0", not_met},
        ReqCase{"less_equal_partial", "<=0.6", std::nullopt},
        ReqCase{"greater_partial_is_above_every_version", ">0.6", not_met},
        ReqCase{"minor_wildcard", "0.*", std::nullopt},
        ReqCase{"patch_wildcard", "0.6.x", std::nullopt},
        ReqCase{"other_minor_wildcard", "0.5.X", not_met},
        ReqCase{"lone_wildcard_with_spaces", "  *  ", std::nullopt},
        ReqCase{"range", ">=0.5, <0.7", std::nullopt},
        ReqCase{"range_excluding", ">=0.6.1, <0.7", not_met},
        ReqCase{"spaces_around_operator_and_comma", "  >= 0.6.0 ,<1", std::nullopt},
        ReqCase{"build_metadata_ignored", "=0.6.0+build.5", std::nullopt},
        ReqCase{"largest_number", "<18446744073709551615", std::nullopt},
        ReqCase{"thirty_two_comparators", comparators(32), std::nullopt},
        // Parse errors.
        ReqCase{"word", "latest", "unexpected character 'l' while parsing major version number"},
        ReqCase{"empty", "", "unexpected end of input while parsing major version number"},
        ReqCase{"space_separated", ">=0.1.0 <1.0.0",
                "expected comma after patch version number, found '<'"},
        ReqCase{"four_numbers", "1.2.3.4", "expected comma after patch version number, found '.'"},
        ReqCase{"trailing_comma", ">=1.0.0,", "unexpected end of input while parsing major version number"},
        ReqCase{"leading_zero", "01.0.0", "invalid leading zero in major version number"},
        ReqCase{"leading_zero_minor", "1.00", "invalid leading zero in minor version number"},
        ReqCase{"empty_prerelease", "1.2.3-", "empty identifier segment in pre-release identifier"},
        ReqCase{"empty_prerelease_segment", "1.2.3-a..b", "empty identifier segment in pre-release identifier"},
        ReqCase{"prerelease_leading_zero", "1.2.3-01", "invalid leading zero in pre-release identifier"},
        ReqCase{"empty_build", "1.2.3+", "empty identifier segment in build metadata"},
        ReqCase{"number_after_wildcard", "1.*.3", "unexpected character after wildcard in version req"},
        ReqCase{"wildcard_first_of_two", "*, >=1",
                "wildcard req (*) must be the only comparator in the version req"},
        ReqCase{"wildcard_second_of_two", ">=1, x",
                "wildcard req (x) must be the only comparator in the version req"},
        ReqCase{"text_after_wildcard", "* 1", "unexpected character after wildcard in version req"},
        ReqCase{"wildcard_word", "xyz", "unexpected character after wildcard in version req"},
        ReqCase{"build_without_patch", "1.2+b", "expected comma after minor version number, found '+'"},
        ReqCase{"prerelease_without_patch", "1.2-rc", "expected comma after minor version number, found '-'"},
        ReqCase{"operator_only", ">=", "unexpected end of input while parsing major version number"},
        ReqCase{"tab_is_not_a_space", "\t1", "unexpected character '\\t' while parsing major version number"},
        ReqCase{"quote_escaped", "'1", "unexpected character '\\'' while parsing major version number"},
        ReqCase{"multibyte_character", "\xC3\xA9", "unexpected character '\xC3\xA9' while parsing major version number"},
        ReqCase{"four_byte_character", "\xF0\x9F\x98\x80", "unexpected character '\xF0\x9F\x98\x80' while parsing major version number"},
        // An invalid byte is one character: a lead byte without its continuation bytes, an
        // invalid lead byte.
        ReqCase{"cut_character", "\xE2" "1", "unexpected character '\xE2' while parsing major version number"},
        ReqCase{"invalid_lead_byte", "\xC0\x80", "unexpected character '\xC0' while parsing major version number"},
        ReqCase{"too_large", "18446744073709551616", "value out of range while parsing major version number"},
        ReqCase{"too_large_patch", "1.2.99999999999999999999", "value out of range while parsing patch version number"},
        ReqCase{"thirty_three_comparators", comparators(33), "excessive number of version comparators"}),
    [](const testing::TestParamInfo<ReqCase>& info) { return info.param.name; });

// Three libraries: one with no requirement, which gives no finding, one unparsable and one not
// met. The findings keep input order, and each one sits at its own library's span.
TEST(LibraryVersions, OneFindingPerLibraryInOrder) {
  const Span a{1, 2, 1, 1}, b{3, 4, 2, 1}, c{5, 6, 3, 1};
  auto findings = check_library_versions({
      LibraryInfo{"a", {}, {}, {}, std::nullopt, a},
      LibraryInfo{"b", {}, {}, {}, "latest", b},
      LibraryInfo{"c", {}, {}, {}, "^0.5", c},
  });
  // The library whose requirement is std::nullopt is skipped entirely, so only two findings
  // remain.
  ASSERT_EQ(findings.size(), 2u);
  EXPECT_EQ(findings[0].code, "E_LIB_002");
  EXPECT_EQ(findings[0].span, b);
  EXPECT_EQ(findings[1].code, "E_LIB_001");
  EXPECT_EQ(findings[1].span, c);
}

// parse_version_req keeps each comparator as written: its operator, the numbers given (absent ones
// as nullopt) and the pre-release text. Build metadata "+b" is dropped. "4.*" becomes a Wildcard
// holding only major 4, and "~5" keeps only its major.
TEST(VersionReqParse, ComparatorsAsWritten) {
  auto parsed = parse_version_req(">=1.2.3-rc.1+b, 4.*, ~5");
  // The result is a variant; ASSERT guards the std::get below, which would throw if parsing had
  // failed.
  ASSERT_TRUE(std::holds_alternative<VersionReq>(parsed));
  EXPECT_EQ(std::get<VersionReq>(parsed).comparators,
            (std::vector<ReqComparator>{{ReqOp::GreaterEq, 1, 2, 3, "rc.1"},
                                        {ReqOp::Wildcard, 4, std::nullopt, std::nullopt, ""},
                                        {ReqOp::Tilde, 5, std::nullopt, std::nullopt, ""}}));
}

}  // namespace
}  // namespace vorn
