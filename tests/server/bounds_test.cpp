// What no document, message or position may do to the server: documents that ask for millions of
// endpoints or drawn points get one finding each, a lone surrogate in a message is read as U+FFFD,
// positions outside 32 bits are refused, and a failing handler or analysis ends nothing.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "analysis/analysis.hpp"
#include "lsp_client.hpp"
#include "memory_file_system.hpp"
#include "server/backend.hpp"
#include "server/lsp_server.hpp"

namespace vorn::test {
namespace {

// Each test document starts with this line; connections_module adds it itself, while
// figures_module leaves it to its callers so that modules_sharing_the_figures can put two modules
// behind a single header.
const std::string header = "# vorn-version: 0.6.0\n";

// The published form of a finding whose span is the first occurrence of `snippet` (one line).
json finding(std::string_view text, std::string_view snippet, std::string_view code, std::string_view message) {
  // The finding's range starts at the first occurrence of the snippet in the text.
  json start = position_in(text, snippet);
  json end = start;
  // The end stays on the start line, moved along by the snippet's size, even when the snippet runs
  // past a line break as the figure entries' spans do.
  end["character"] = start["character"].get<std::size_t>() + snippet.size();
  return json{{"range", {{"start", start}, {"end", end}}},
              {"severity", 1},
              {"code", code},
              {"source", "vorn"},
              {"message", message}};
}

// A module M with one instance whose connections block holds `lines`.
std::string connections_module(const std::string& lines) {
  return header + "module M {\n  instances {\n    U1: Chip\n  }\n  connections {\n" + lines + "  }\n}\n";
}

// A module M with one instance whose figures block holds `lines`, behind a duplicate figure.
std::string figures_module(std::string_view name, const std::string& lines) {
  // The two entries both named `d` make every figures case open with the same E_FIG_002 finding,
  // ahead of the finding the case is about.
  return "module " + std::string(name) + " {\n  instances {\n    U1: Chip\n  }\n  figures {\n" +
         "    d: circle place: (0, 0) radius: 1\n    d: circle place: (1, 0) radius: 1\n" + lines + "  }\n}\n";
}

// Each side spans 65536 bits, so one such statement counts 2 × 65536 = 131072 endpoints, the
// figure in the many_bus_lines messages.
std::string bus_pair(int left, int right) {
  return "U" + std::to_string(left) + ".D[0:65535] -> U" + std::to_string(right) + ".D[0:65535]";
}

// Gives `points` points in all: (0, 0) and then points - 1 more, so polygon("p", 30) has 30.
std::string polygon(std::string_view id, int points) {
  std::string line = "    " + std::string(id) + ": polygon place: (0, 0) points: [(0, 0)";
  for (int i = 1; i < points; ++i) line += ", (" + std::to_string(i) + ", 1)";
  return line + "]\n";
}

// A width mismatch (4 bits against 2) placed before or after each oversized statement shows that
// the analysis goes on past the refused statement and that findings keep text order.
const std::string mismatch = "U1.D[0:3] -> U2.D[0:1]";
const std::string duplicate_message = "duplicate figure id `d` in `figures {}`";

struct HostileCase {
  std::string name;
  std::string text;
  // The published findings, as (snippet, code, message), in order.
  std::vector<std::vector<std::string>> findings;
};

std::vector<HostileCase> hostile_cases() {
  std::vector<HostileCase> cases;
  {
    std::string list = "[U1";
    for (int i = 2; i <= 16; ++i) list += ", U" + std::to_string(i);
    // Sixteen instances against a 65536-bit range; the expected 1048592 is 16 × 65536 + 16.
    const std::string statement = list + "].A -> U2.D[0:65535]";
    cases.push_back({"list_against_a_range", connections_module("    " + statement + "\n    " + mismatch + "\n"),
                     {{statement, "E203", "connection statement would make 1048592 endpoints (limit 1000000 per file)"},
                      {"U1.D[0:3]", "E201", "bus width mismatch: 4 vs 2"}}});
  }
  {
    std::string chain = "U0.D[0:65535]";
    // Eight arrows of 2 × 65536 endpoints each give the expected 1048576.
    for (int i = 1; i <= 8; ++i) chain += " -> U" + std::to_string(i) + ".D[0:65535]";
    cases.push_back({"one_long_chain", connections_module("    " + mismatch + "\n    " + chain + "\n"),
                     {{"U1.D[0:3]", "E201", "bus width mismatch: 4 vs 2"},
                      {chain, "E203", "connection statement would make 1048576 endpoints (limit 1000000 per file)"}}});
  }
  {
    // Seven lines fit (917 504 nodes); each later one is refused for what they took.
    std::string lines;
    HostileCase c{"many_bus_lines", "", {}};
    for (int i = 0; i < 10; ++i) {
      lines += "    " + bus_pair(i, i + 1) + "\n";
      if (i >= 7) {
        c.findings.push_back({bus_pair(i, i + 1), "E203",
                              "connection statement would make 131072 endpoints; the file already has 917504 "
                              "(limit 1000000 per file)"});
      }
    }
    // The mismatch comes last in the text, so its E201 is appended after the three E203 findings.
    c.text = connections_module(lines + "    " + mismatch + "\n");
    c.findings.push_back({"U1.D[0:3]", "E201", "bus width mismatch: 4 vs 2"});
    cases.push_back(std::move(c));
  }
  // A figure entry's span runs on to the next entry or the end of the block.
  const std::vector<std::string> duplicate{"d: circle place: (1, 0) radius: 1\n    ", "E_FIG_002", duplicate_message};
  {
    const std::string pattern = "    g: pattern source: p axis_replicate: (count_x: 1000, count_y: 100, dx: 1, dy: 1)";
    // substr(4) drops the entry's indent, and the appended "\n  " carries the span on to the
    // block's closing brace. The expected 2999970 is 30 × 99999.
    cases.push_back({"polygon_in_a_grid", header + figures_module("M", polygon("p", 30) + pattern + "\n"),
                     {duplicate, {pattern.substr(4) + "\n  ", "E_FIG_010", "figure `g` pattern would generate 2999970 points (limit 2 000 000)"}}});
  }
  {
    const std::string pattern = "    g: pattern source: p rotate_around: (0, 0) count: 99999 step_deg: 1";
    // The expected 2099979 is 21 points × 99999.
    cases.push_back({"polygon_rotated", header + figures_module("M", polygon("p", 21) + pattern + "\n"),
                     {duplicate, {pattern.substr(4) + "\n  ", "E_FIG_010", "figure `g` pattern would generate 2099979 points (limit 2 000 000)"}}});
  }
  {
    const std::string pattern = "    g: pattern source: t rotate_around: (0, 0) count: 100000 step_deg: 1";
    // The expected 2100000 is 21 × 100000, for a text of 21 characters.
    cases.push_back({"long_text_copied",
                     header + figures_module("M", "    t: figure_text \"" + std::string(21, 'x') + "\" place: (0, 0)\n" +
                                                      pattern + "\n"),
                     {duplicate, {pattern.substr(4) + "\n  ", "E_FIG_010", "figure `g` pattern would generate 2100000 points (limit 2 000 000)"}}});
  }
  {
    // The first module takes 99 999 of the file's 100 000 figures.
    const std::string pattern = "    g: pattern source: c axis_replicate: (count_x: 1000, count_y: 100, dx: 1, dy: 1)";
    const std::string circle = "    c: circle place: (0, 0) radius: 1\n";
    // substr(5) drops the indent and the `g`, so module A's pattern is named `a`; only module B's
    // `g` is expected to be refused.
    std::string text = header + "module A {\n  instances {\n    U1: Chip\n  }\n  figures {\n" + circle + "    a" +
                       pattern.substr(5) + "\n  }\n}\n";
    text += figures_module("B", circle + pattern + "\n");
    HostileCase c{"modules_sharing_the_figures", text, {}};
    c.findings = {duplicate, {pattern.substr(4) + "\n  ", "E_FIG_010", "figure `g` pattern would generate 99999 figures (limit 100 000)"}};
    cases.push_back(std::move(c));
  }
  return cases;
}

class Hostile : public ::testing::TestWithParam<HostileCase> {};

// Each case starts a fresh server process, so no case's counts carry into another.
TEST_P(Hostile, OneFindingAndTheServerGoesOn) {
  const HostileCase& c = GetParam();
  ServerProcess server;
  server.initialize();
  const std::string uri = "file:///tmp/vorn-test/hostile.vorn";
  server.notify("textDocument/didOpen", did_open(uri, c.text));
  // The symbol request is sent right after the open, so the server must publish the findings and
  // then still answer the request.
  server.request(5, "textDocument/documentSymbol", json{{"textDocument", {{"uri", uri}}}});

  json expected = json::array();
  for (const std::vector<std::string>& f : c.findings) expected.push_back(finding(c.text, f[0], f[1], f[2]));
  EXPECT_EQ(server.next_publish(), json({{"uri", uri}, {"diagnostics", expected}}));
  // The answer is read after the publish, so the publish must come first on the wire.
  const std::optional<json> answer = server.read_message();
  ASSERT_TRUE(answer);
  EXPECT_EQ((*answer)["id"], 5);
  EXPECT_TRUE((*answer)["result"].is_array()) << answer->dump();
  server.shut_down();
}

// Each case's name becomes its test name, which is why the names use only letters and underscores.
INSTANTIATE_TEST_SUITE_P(Table, Hostile, ::testing::ValuesIn(hostile_cases()),
                         [](const auto& info) { return info.param.name; });

// Sends `text` as a didChange (or didOpen) whose JSON holds `escape` in place of "@".
void send_with_escape(ServerProcess& server, std::string_view method, std::string_view uri, const std::string& text,
                      std::string_view escape) {
  // The didChange form sends version 2 with one full-text change.
  json params = method == "textDocument/didOpen"
                    ? did_open(uri, text)
                    : json{{"textDocument", {{"uri", uri}, {"version", 2}}}, {"contentChanges", {{{"text", text}}}}};
  std::string body = json{{"jsonrpc", "2.0"}, {"method", method}, {"params", params}}.dump();
  // `text` must hold an '@', and the URI must not, because the first '@' in the dumped JSON is the
  // one replaced; without one, find returns npos and replace throws std::out_of_range.
  body.replace(body.find('@'), 1, escape);
  // The header is written by hand so that Content-Length is the body's byte size after the
  // replacement.
  server.send_raw("Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
}

TEST(Surrogates, LoneEscapesAreReadAsOneReplacementCharacter) {
  struct Case {
    std::string_view escape;
    std::size_t characters;  // what the escape stands for in the stored text
  } cases[] = {
      {"\\ud800", 1}, {"\\udc00", 1}, {"\\udc00\\ud800", 2}, {"\\ud800x", 2}, {"\\uDBFF\\u0041", 2},
      {"\\ud83d\\ude00", 1},  // a well-formed pair stays one character
  };
  ServerProcess server;
  server.initialize();
  const std::string uri = "file:///tmp/vorn-test/surrogate.vorn";
  // An earlier document is opened, and its publish drained, so that each case arrives as a change.
  server.notify("textDocument/didOpen", did_open(uri, header + "module Old {\n}\n"));
  server.next_publish();
  int id = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.escape));
    // The module's span runs from "module" to "}" and its range ends as many characters further.
    const std::string text = header + "module New { // @\n}\n";
    send_with_escape(server, "textDocument/didChange", uri, text, c.escape);
    EXPECT_EQ(server.next_publish()["uri"], uri);
    server.request(++id, "textDocument/documentSymbol", json{{"textDocument", {{"uri", uri}}}});
    const std::optional<json> answer = server.read_message();
    ASSERT_TRUE(answer);
    const json& symbol = (*answer)["result"][0];
    EXPECT_EQ(symbol["name"], "New");
    EXPECT_EQ(symbol["range"]["start"], json({{"line", 1}, {"character", 0}}));
    EXPECT_EQ(symbol["range"]["end"], json({{"line", 1}, {"character", 16 + c.characters + 2}}));
    // The text is reset to the header alone, and that publish drained, so each case begins from
    // the same state and reads only its own messages.
    server.notify("textDocument/didChange",
                  json{{"textDocument", {{"uri", uri}, {"version", 3}}}, {"contentChanges", {{{"text", header}}}}});
    server.next_publish();
  }
  // A didOpen carrying one stores its text too.
  const std::string opened = "file:///tmp/vorn-test/opened.vorn";
  // A lone low surrogate, this time in an open rather than a change.
  send_with_escape(server, "textDocument/didOpen", opened, header + "module Opened { // @\n}\n", "\\udfff");
  EXPECT_EQ(server.next_publish()["uri"], opened);
  // A string id, which the server must accept as well as an integer one.
  server.request("symbols", "textDocument/documentSymbol", json{{"textDocument", {{"uri", opened}}}});
  const std::optional<json> answer = server.read_message();
  ASSERT_TRUE(answer);
  EXPECT_EQ((*answer)["result"][0]["name"], "Opened");
  server.shut_down();
}

TEST(Positions, OnlyIntegersWithin32BitsAreRead) {
  const std::string uri = "file:///tmp/vorn-test/positions.vorn";
  const std::string text = header + "module M {\n  instances {\n    U1: Chip\n  }\n}\n";
  // Only JSON integers from 0 to 4294967295 are valid positions: negatives, larger values,
  // fractions, 5.0 written as a float, strings and null all get -32602.
  struct Case {
    json line;
    json character;
    bool valid;
  } cases[] = {
      {0, 4294967301ULL, false}, {0, -1, false},        {0, 5.9, false},       {4294967297ULL, 0, false},
      {0, 1e20, false},          {-1, 0, false},        {0, "5", false},       {nullptr, 0, false},
      {0, 5.0, false},           {4294967295ULL, 0, true}, {0, 4294967295ULL, true}, {1, 7, true},
  };
  ServerProcess server;
  server.initialize();
  server.notify("textDocument/didOpen", did_open(uri, text));
  server.next_publish();
  int id = 0;
  // Every case is sent to each of the four position methods under a new id, so each answer can be
  // matched to its request.
  for (const std::string_view method :
       {"textDocument/hover", "textDocument/completion", "textDocument/definition", "textDocument/references"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(method) + " " + c.line.dump() + ":" + c.character.dump());
      json params{{"textDocument", {{"uri", uri}}}, {"position", {{"line", c.line}, {"character", c.character}}}};
      if (method == "textDocument/references") params["context"] = {{"includeDeclaration", true}};
      server.request(++id, method, params);
      std::optional<json> answer = server.read_message();
      // A definition may send its status notification first.
      while (answer && answer->contains("method")) answer = server.read_message();
      ASSERT_TRUE(answer);
      EXPECT_EQ((*answer)["id"], id);
      if (c.valid) {
        EXPECT_TRUE(answer->contains("result")) << answer->dump();
      } else {
        EXPECT_EQ(*answer, error_response(id, -32602, "Invalid params"));
      }
    }
  }
  // Past the end of the text a position names nothing, as before.
  server.request("far", "textDocument/hover",
                 json{{"textDocument", {{"uri", uri}}}, {"position", {{"line", 4294967295ULL}, {"character", 0}}}});
  EXPECT_EQ(server.read_message(), response("far", nullptr));
  server.shut_down();
}

// The server of the binary, in this process, with a test method that throws and an analysis that
// fails for URIs naming "failing".
void serve_with_failures(int input, int output) {
  LspServer server(input, output);
  test::MemoryWorkspace workspace;
  Backend backend(server.client(), workspace.workspace);
  // The replaced analyzer throws for any URI that contains "failing" and hands every other
  // document to the usual analysis.
  backend.analyzer = [](std::string_view uri, std::string&& text, const Workspace& context) {
    if (uri.find("failing") != std::string_view::npos) throw std::length_error("the disk is on fire");
    return analyze(uri, std::move(text), context);
  };
  register_handlers(server, backend);
  // A handler that always throws, expected to come back as -32603 with the exception's what() text
  // as the error data.
  server.on_request("test/throw", [](json) -> json { throw std::bad_variant_access(); });
  server.serve();
}

TEST(HandlerBoundary, FailuresEndNothing) {
  ServerProcess server(serve_with_failures);
  server.initialize();
  const std::string healthy = "file:///tmp/vorn-test/healthy.vorn";
  const std::string failing = "file:///tmp/vorn-test/failing.vorn";
  // The instance without a type gives exactly one finding, which the final save must bring back
  // unchanged.
  server.notify("textDocument/didOpen", did_open(healthy, header + "module M {\n  instances {\n    r1: \n  }\n}\n"));
  const json healthy_findings = server.next_publish();
  ASSERT_EQ(healthy_findings["diagnostics"].size(), 1U);

  server.request(1, "test/throw");
  const std::optional<json> thrown = server.read_message();
  ASSERT_TRUE(thrown);
  json expected = error_response(1, -32603, "Internal error");
  // The data is built from a fresh exception of the same type, so it matches whatever what()
  // returns in this binary.
  expected["error"]["data"] = std::bad_variant_access().what();
  EXPECT_EQ(*thrown, expected);

  // The failed analysis publishes nothing, tells the user, and keeps the text it was given.
  const json message{{"jsonrpc", "2.0"},
                     {"method", "window/showMessage"},
                     {"params", {{"type", 1}, {"message", "vorn-lsp could not analyse " + failing + ": the disk is on fire"}}}};
  // The failed analysis sends only the showMessage, with no publish before it.
  server.notify("textDocument/didOpen", did_open(failing, "show_pin_labels: "));
  EXPECT_EQ(server.read_message(), message);
  auto complete = [&server, &failing](int id, int character) {
    server.request(id, "textDocument/completion",
                   json{{"textDocument", {{"uri", failing}}}, {"position", {{"line", 0}, {"character", character}}}});
    std::optional<json> answer = server.read_message();
    return answer ? (*answer)["result"] : json();
  };
  // Character 17 is the end of "show_pin_labels: ", and completion still works from the stored
  // text, offering two labels, "true" first.
  const json labels = complete(2, 17);
  ASSERT_EQ(labels.size(), 2U) << labels.dump();
  EXPECT_EQ(labels[0]["label"], "true");
  server.request(3, "textDocument/documentSymbol", json{{"textDocument", {{"uri", failing}}}});
  // The stored text has no analysis behind it, so the symbol list comes back empty.
  EXPECT_EQ(server.read_message(), response(3, json::array()));

  // A later edit is stored the same way, and saving fails alike.
  server.notify("textDocument/didChange",
                json{{"textDocument", {{"uri", failing}, {"version", 2}}}, {"contentChanges", {{{"text", "nc: "}}}}});
  EXPECT_EQ(server.read_message(), message);
  // Character 4 is the end of the new text "nc: ", which shows that the changed text replaced the
  // old one.
  EXPECT_EQ(complete(4, 4)[0]["label"], "all");
  server.notify("textDocument/didSave", json{{"textDocument", {{"uri", failing}}}});
  EXPECT_EQ(server.read_message(), message);

  // The healthy document's findings are untouched.
  server.notify("textDocument/didSave", json{{"textDocument", {{"uri", healthy}}}});
  // The healthy document is analysed again and publishes the same findings it had before the
  // failures.
  EXPECT_EQ(server.next_publish(), healthy_findings);
  server.shut_down();
}

}  // namespace
}  // namespace vorn::test
