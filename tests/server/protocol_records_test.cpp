// Reading the handlers' parameter records: what is refused as "Invalid params", and what is read.
#include <gtest/gtest.h>

#include <string>

#include "server/lsp_server.hpp"
#include "server/protocol.hpp"

namespace vorn {
namespace {

using nlohmann::json;

// Wraps a position in the params a position request takes, always under the same URI, so each
// refused case below differs from a valid one in the position alone.
json position_params(json position) {
  return json{{"textDocument", {{"uri", "file:///a.vorn"}}}, {"position", std::move(position)}};
}

TEST(DecodeParams, RefusesWhatTheHandlersCannotTake) {
  // Refused, in order: a fractional character, a line of 2^32 (one past the 4294967295 accepted
  // below), a missing character, a position given as a list, a numeric URI, and params that are a
  // list rather than an object.
  const json refused[] = {
      position_params({{"line", 0U}, {"character", 5.0}}),
      position_params({{"line", 4294967296ULL}, {"character", 0U}}),
      position_params({{"line", 0U}}),
      position_params(json::array({0U, 0U})),
      json{{"textDocument", {{"uri", 5}}}, {"position", {{"line", 0U}, {"character", 0U}}}},
      json::array(),
  };
  for (const json& params : refused) {
    EXPECT_THROW(decode_params<TextDocumentPositionParams>(json(params)), InvalidParams) << params.dump();
  }
  EXPECT_THROW(decode_params<DidChangeTextDocumentParams>(json{{"textDocument", {{"uri", "u"}}}, {"contentChanges", {}}}),
               InvalidParams);  // null, not a list
  // A change entry whose range is a number and that has no text is refused, not skipped.
  EXPECT_THROW(decode_params<DidChangeTextDocumentParams>(
                   json{{"textDocument", {{"uri", "u"}}}, {"contentChanges", {{{"range", 1}}}}}),
               InvalidParams);
  // A document that names only its URI is refused.
  EXPECT_THROW(decode_params<DidOpenTextDocumentParams>(json{{"textDocument", {{"uri", "u"}}}}), InvalidParams);
  // Each of the two watched-file entries lacks one member, so the batch is refused.
  EXPECT_THROW(decode_params<DidChangeWatchedFilesParams>(json{{"changes", {{{"uri", "a.vlib"}}, {{"type", 1}}}}}),
               InvalidParams);
}

TEST(DecodeParams, ReadsOnlyWhatTheHandlersUse) {
  const auto position = decode_params<TextDocumentPositionParams>(
      position_params({{"line", 4294967295ULL}, {"character", 7U}, {"extra", "x"}}));
  EXPECT_EQ(position.text_document.uri, "file:///a.vorn");
  EXPECT_EQ(position.position, (Position{4294967295U, 7}));

  // Full synchronisation: the first change's text; the others are not read.
  const auto change = decode_params<DidChangeTextDocumentParams>(
      json{{"textDocument", {{"uri", "u"}, {"version", 2}}}, {"contentChanges", {{{"text", "new"}}, 5}}});
  // The second entry is the number 5; it is not refused because only the first change is decoded.
  EXPECT_EQ(change.text, "new");
  // An empty change list is accepted and yields no text at all, which differs from an empty text.
  const auto empty = decode_params<DidChangeTextDocumentParams>(
      json{{"textDocument", {{"uri", "u"}}}, {"contentChanges", json::array()}});
  EXPECT_EQ(empty.text, std::nullopt);
}

// The one message whose members keep their order, positions and ranges included.
TEST(DrillDownStatus, MembersInTheirFixedOrder) {
  // Ordered JSON keeps members in insertion order, so the dump can be compared as one exact
  // string.
  const nlohmann::ordered_json message =
      drill_down_status_notification({"file:///a.vorn", {{1, 2}, {1, 4}}, DrillDownLevel::Warning, "why"});
  EXPECT_EQ(message.dump(),
            R"({"jsonrpc":"2.0","method":"vorn/drillDownStatus","params":{"uri":"file:///a.vorn",)"
            R"("range":{"start":{"line":1,"character":2},"end":{"line":1,"character":4}},)"
            R"("level":"warning","message":"why"}})");
}

}  // namespace
}  // namespace vorn
