// Expansion of "~" and "${NAME}" in library paths.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "workspace/library_paths.hpp"

namespace vorn {
namespace {

// One case: HOME's value or unset, the variables to set (unset ones are skipped), the input path
// and the expected expansion.
struct ExpandCase {
  std::optional<std::string> home;
  std::vector<std::pair<std::string, std::optional<std::string>>> vars;
  std::string input;
  std::string expected;
};

// A named empty value, for cases that leave HOME or a variable out of the environment.
const std::optional<std::string> unset;

// The rules the table pins down are these. "~" expands only as the whole path or before "/", and
// HOME is pasted as it is, so "/home/u/" with "~/lib" gives "/home/u//lib". Only the braced
// ${NAME} form expands. An unclosed or empty brace pair stays literal, and so does a reference to
// an unset variable or to a value that is not valid UTF-8. An empty value removes its reference. A
// variable's value is not scanned again, but HOME's value is.
TEST(ExpandLibraryPath, Cases) {
  const std::vector<ExpandCase> cases = {
      // Home directory.
      {"/home/u", {}, "~", "/home/u"},
      {"/home/u", {}, "~/lib", "/home/u/lib"},
      {unset, {}, "~", "~"},
      {unset, {}, "~/lib", "~/lib"},
      {"/home/u/", {}, "~/lib", "/home/u//lib"},
      {"/home/u", {}, "~user/lib", "~user/lib"},
      {"/home/u", {}, "x/~/y", "x/~/y"},
      {"/home/u", {}, "~lib", "~lib"},
      {std::string("/h\xff"), {}, "~/lib", "~/lib"},  // not Unicode: left alone
      // Variables.
      {unset, {{"VORN_T_A", "/opt"}, {"VORN_T_B", unset}}, "${VORN_T_A}/x/${VORN_T_B}",
       "/opt/x/${VORN_T_B}"},
      {unset, {{"VORN_T_A", "/opt"}}, "${VORN_T_A}${VORN_T_A}}", "/opt/opt}"},
      {unset, {{"VORN_T_A", "/opt"}}, "$VORN_T_A/x", "$VORN_T_A/x"},
      {unset, {{"VORN_T_A", "/opt"}}, "${VORN_T_A", "${VORN_T_A"},
      {unset, {{"VORN_T_A", "/opt"}}, "pre/${VORN_T_A", "pre/${VORN_T_A"},
      {unset, {{"VORN_T_A", "/opt"}}, "${VORN_T_A}/${VORN_T_A", "/opt/${VORN_T_A"},
      {unset, {}, "${}", "${}"},
      {unset, {}, "a${}b", "a${}b"},
      {unset, {{"VORN_T_A", "/opt"}}, "${${VORN_T_A}}", "${${VORN_T_A}}"},
      {unset, {{"VORN_T_A", "${VORN_T_B}"}, {"VORN_T_B", "z"}}, "${VORN_T_A}", "${VORN_T_B}"},
      {unset, {{"VORN_T_A", std::string("\xc3\x28")}}, "${VORN_T_A}", "${VORN_T_A}"},
      {unset, {{"VORN_T_A", ""}}, "a${VORN_T_A}b", "ab"},
      // No variable is named with "=" or NUL, whatever getenv would match.
      {unset, {{"VORN_T_A", "B=C"}}, "lib/${VORN_T_A=B}/x", "lib/${VORN_T_A=B}/x"},
      {unset, {{"VORN_T_A", "=C"}}, "${VORN_T_A=}", "${VORN_T_A=}"},
      {unset, {{"VORN_T_A", "/opt"}}, std::string("${VORN_T_A\0x}", 14),
       std::string("${VORN_T_A\0x}", 14)},
      // Both: the value put in for "~" is scanned, values of variables are not.
      {"/home/u", {{"VORN_T_A", "lib"}}, "~/${VORN_T_A}", "/home/u/lib"},
      {"/h/${VORN_T_A}", {{"VORN_T_A", "z"}}, "~/x", "/h/z/x"},
      {"/home/u", {{"VORN_T_A", "~/x"}}, "${VORN_T_A}", "~/x"},
      {"/home/u", {}, "", ""},
  };
  // Each case gets a fresh Environment holding only what that case sets, so nothing carries over
  // between cases.
  for (const auto& c : cases) {
    Environment env;
    if (c.home) env.set("HOME", *c.home);
    for (const auto& [name, value] : c.vars) {
      if (value) env.set(name, *value);
    }
    EXPECT_EQ(expand_library_path(c.input, env), c.expected)
        << "input " << c.input << ", HOME " << c.home.value_or("(unset)");
  }
}

}  // namespace
}  // namespace vorn
