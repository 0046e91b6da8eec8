// The reader of long strings against the library's own parse (the same value, or both refused),
// the repair of lone surrogate escapes, and the id of a message found without decoding it.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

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

TEST(LoneSurrogates, OnlyUnpairedEscapesInStringsAreReplaced) {
  struct Case {
    std::string body;
    std::string repaired;
  } cases[] = {
      {R"(["\ud800", "\uDC00x"])", R"(["\uFFFD", "\uFFFDx"])"},
      {R"({"\udbff": "\udc00\ud800"})", R"({"\uFFFD": "\uFFFD\uFFFD"})"},
      {R"("\ud83d\ude00 \ud83d\ud83d\ude00")", R"("\ud83d\ude00 \uFFFD\ud83d\ude00")"},
      // An escaped backslash or quote is not the start of an escape or the end of the string.
      {R"(["\\ud800", "\"\ud800"])", R"(["\\ud800", "\"\uFFFD"])"},
      // Escapes in one string and a lone surrogate in the next.
      {R"(["a\nb\tc\\", "\ud800"])", R"(["a\nb\tc\\", "\uFFFD"])"},
      // Cut or malformed escapes are left for the parser to refuse.
      {R"("\ud800\u12")", R"("\uFFFD\u12")"},
      {R"("\ud80")", R"("\ud80")"},
  };
  for (Case& c : cases) {
    std::string body = c.body;
    replace_lone_surrogate_escapes(body);
    EXPECT_EQ(body, c.repaired) << c.body;
  }
}

// The id found without decoding: the last top-level "id" read whole, wherever it stands, whatever
// pieces the text comes in.
TEST(MessageIdScan, FindsTheTopLevelId) {
  struct Case {
    const char* text;
    json id;
  } cases[] = {
      {R"({"jsonrpc":"2.0","id":1,"method":"m","params":{"text":"~"}})", 1},
      {R"({"method":"m","params":{"text":"~","list":[{"id":2}]},"id":"late"})", "late"},
      {R"( { "id" : -12 , "text" : "~" } )", -12},
      {R"({"id":"a\"b\\","x":0})", "a\"b\\"},
      {R"({"\u0069d":7})", 7},
      {R"({"id":1,"id":"two"})", "two"},
      {R"({"id":1.5})", 1.5},
      {R"({"id":true})", true},
      // A string's escaped quote or backslash does not end it early.
      {R"({"a":"~\\","b":"x\"}","id":9})", 9},
      // Not there, not whole, or too long to keep.
      {R"({"params":{"id":5},"text":"\"id\":3"})", nullptr},
      {R"({"id":2,"id":[3]})", nullptr},
      {R"({"id":null})", nullptr},
      {R"({"id":"~"})", nullptr},
      {R"({"id":12)", nullptr},
      {R"({"id":"12)", nullptr},
      {R"(["id",1])", nullptr},
      {R"({"a" "id":1})", nullptr},
      {R"({"a":1}{"id":2})", nullptr},
  };
  for (const Case& c : cases) {
    const std::string text = expand(c.text);
    for (std::size_t split = 0; split <= text.size(); ++split) {
      MessageIdScan scan;
      scan.feed(std::string_view(text).substr(0, split));
      scan.feed(std::string_view(text).substr(split));
      EXPECT_EQ(scan.id(), c.id) << c.text << " split at " << split;
    }
    MessageIdScan bytewise;
    for (const char byte : text) bytewise.feed(std::string_view(&byte, 1));
    EXPECT_EQ(bytewise.id(), c.id) << c.text;
  }
}

}  // namespace
}  // namespace vorn
