// The reader of long strings against the library's own parse: the same value, or both refused.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "server/json_reader.hpp"

namespace vorn {
namespace {

using nlohmann::json;

// Long enough for the reader's own path.
const std::string pad(1500, 'x');

// Each '~' of a case stands for `pad`.
std::string expand(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '~') {
      out += pad;
    } else {
      out += c;
    }
  }
  return out;
}

const char* const cases[] = {
    // Read
    R"({"text":"~"})",
    R"({"text":"~\n~\"~\\~\/\b\f\r\t\u0000\u00e9\u20AC\ud83d\ude00~"})",
    "{\"text\":\"~\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80\x7F~\"}",
    R"({"a":["~",1,"short","~",{"b":"~"}],"c":"~","d":null})",
    R"({"~":"~" , "~"  :  ["~"]})",
    R"( ["~\\", "\\~\\\\", "~\"\\"] )",
    R"("~")",
    R"({"key":"~","key":"later wins"})",
    R"({"text":"~\\"})",
    // Refused
    R"({"text":"~)",
    R"({"text":"~"}garbage)",
    R"({"text":"~" "~"})",
    R"({"text":"~\x~"})",
    R"({"text":"~\u12G4"})",
    R"({"text":"~\ud83d"})",
    R"({"text":"~\ud83d\u0041"})",
    R"({"text":"~\ude00~"})",
    R"({"text":"~\"})",
    "{\"text\":\"~\t~\"}",
    "{\"text\":\"~\x01\"}",
    "{\"text\":\"~\xC3\"}",
    "{\"text\":\"~\xED\xA0\x80\"}",
    "{\"text\":\"~\xC0\xAF\"}",
    "{\"text\":\"~\xF4\x90\x80\x80\"}",
    R"({"text":"~":"~"})",
    R"(tru"~")",
    R"({"text":'~'})",
};

TEST(ParseJson, SameValueAsTheLibrary) {
  for (const char* text : cases) {
    const std::string expanded = expand(text);
    const json want = json::parse(expanded, nullptr, false);
    const json got = parse_json(expanded);
    EXPECT_EQ(got.is_discarded(), want.is_discarded()) << text;
    if (!want.is_discarded()) {
      EXPECT_EQ(got, want) << text;
    }
  }
}

TEST(ParseJson, ShortStringsAsTheLibrary) {
  for (const char* text : {R"({"a":"b\n"})", "[1,2", "\"\\ud800\""}) {
    EXPECT_EQ(parse_json(text).dump(), json::parse(text, nullptr, false).dump()) << text;
  }
}

}  // namespace
}  // namespace vorn
