// Go to definition through the built binary: every kind of target, and the status notification
// for names that have none. The project lives in a directory whose name needs percent-encoding.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "lsp_client.hpp"
#include "sensors_library.hpp"
#include "text/uri.hpp"

namespace vorn::test {
namespace {

constexpr std::string_view project = R"(project {
  name: "board"
  libraries {
    vendor: { path: "vendor" }
  }
}
)";

constexpr std::string_view document = R"(use passive::{Resistor}
use sensors::{Thermistor}

part Osc {
  pins {
    clk: output @1
  }
  symbol: crystal
}

module Board {
  instances {
    X1: Osc
    T1: Thermistor
    R1: Resistor(value: 1k)
    M1: Mystery
  }
  nets {
    VCC: power
  }
}

module Plan {
  instances {
    B1: block(label: "Filter")
    F1: flow_node(shape: decision)
  }
}
)";

json at(std::string_view snippet, std::size_t offset = 0) { return position_in(document, snippet, offset); }

json range(const json& start, const json& end) { return json{{"start", start}, {"end", end}}; }

// The range of the span of `text` from `from` through the first `through` after it: its width in
// characters runs on along the start line, as multi-line spans do.
json span_range(std::string_view text, std::string_view from, std::string_view through) {
  const std::size_t start = text.find(from);
  const std::size_t end = text.find(through, start) + through.size();
  json last = position_in(text, from);
  last["character"] = last["character"].get<std::size_t>() + (end - start);
  return range(position_in(text, from), last);
}

json location(std::string_view uri, const json& range) { return json{{"uri", uri}, {"range", range}}; }

json point(int line, int character) { return json{{"line", line}, {"character", character}}; }

class Definition : public ::testing::Test {
 protected:
  void SetUp() override {
    root = dir.path() / "proj \xC3\xBC";
    write_file(root / "board.vproj", project);
    write_file(root / "vendor" / "sensors.vlib", sensors_library);
    uri = *path_to_file_uri((root / "main.vorn").string());
    server.initialize();
    server.notify("textDocument/didOpen", did_open(uri, document));
    ASSERT_TRUE(server.next_publish().is_object());
  }

  void TearDown() override { server.shut_down(); }

  void ask(const json& position, const std::string& at_uri) {
    server.request(++id, "textDocument/definition",
                   json{{"textDocument", {{"uri", at_uri}}}, {"position", position}});
  }

  // The result, whose answer must come before any other message: no status was sent.
  json definition(const json& position, const std::string& at_uri = {}) {
    ask(position, at_uri.empty() ? uri : at_uri);
    const std::optional<json> answer = server.read_message();
    if (!answer) return "no answer";
    EXPECT_EQ((*answer)["id"], id);
    return answer->value("result", json("no result"));
  }

  // The status notification that must come first, then the null answer.
  json status(const json& position) {
    ask(position, uri);
    const std::optional<json> notification = server.read_message();
    EXPECT_EQ(server.read_message(), response(id, nullptr));
    return notification.value_or("no notification");
  }

  json status_message(const json& range, std::string_view level, std::string_view message) const {
    return json{{"jsonrpc", "2.0"},
                {"method", "vorn/drillDownStatus"},
                {"params", {{"uri", uri}, {"range", range}, {"level", level}, {"message", message}}}};
  }

  TempDir dir;
  std::filesystem::path root;
  std::string uri;
  ServerProcess server;
  int id = 0;
};

TEST_F(Definition, PrimitivesSendAnInfoStatus) {
  EXPECT_EQ(status(at("B1:")),
            status_message(span_range(document, "B1:", "\")"), "info",
                           "No implementation to drill down into (block primitive)"));
  EXPECT_EQ(status(at("F1:", 1)),
            status_message(span_range(document, "F1:", "decision)"), "info",
                           "No implementation to drill down into (flow_node primitive)"));

  // The parameters keep their order on the wire.
  ask(at("B1"), uri);
  const std::optional<std::string> body = server.read_body();
  ASSERT_TRUE(body.has_value());
  const nlohmann::ordered_json notification = nlohmann::ordered_json::parse(*body);
  std::vector<std::string> keys;
  for (const auto& member : notification["params"].items()) keys.push_back(member.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"uri", "range", "level", "message"}));
  EXPECT_EQ(server.read_message(), response(id, nullptr));
}

TEST_F(Definition, UsePathsOpenTheImportedFile) {
  const std::string stdlib_file =
      *path_to_file_uri((server.tmpdir() / "vorn-embedded-stdlib/stdlib/parts/passive.vlib").string());
  const std::string vendor_file =
      *path_to_file_uri(dir.path().string()) + "/proj%20%C3%BC/vendor/sensors.vlib";
  const json file_start = range(point(0, 0), point(0, 0));
  // The path's first character counts, and so does the one before "::" ends it.
  EXPECT_EQ(definition(at("use passive", 4)), location(stdlib_file, file_start));
  EXPECT_EQ(definition(at("sensors::", 6)), location(vendor_file, file_start));
  // On a name of the import list, the word search applies: the part inside the library file.
  EXPECT_EQ(definition(at("{Thermistor}", 1)),
            location(vendor_file, span_range(sensors_library, "part Thermistor", "\n}")));
  const json resistor = definition(at("{Resistor}", 1));
  EXPECT_EQ(resistor["uri"], stdlib_file);
  EXPECT_EQ(resistor["range"]["start"], point(11, 0));
}

TEST_F(Definition, LocalAndImportedDefinitions) {
  const std::string vendor_file =
      *path_to_file_uri(dir.path().string()) + "/proj%20%C3%BC/vendor/sensors.vlib";
  EXPECT_EQ(definition(at("X1: Osc", 5)), location(uri, span_range(document, "part Osc", "\n}")));
  EXPECT_EQ(definition(at("VCC")), location(uri, span_range(document, "VCC", "power")));
  EXPECT_EQ(definition(at("module Plan", 8)), location(uri, span_range(document, "module Plan", "\n}")));
  // An imported part: the range is in the library file's own lines.
  EXPECT_EQ(definition(at("T1: Thermistor", 6)),
            location(vendor_file, span_range(sensors_library, "part Thermistor", "\n}")));
}

TEST_F(Definition, NamesWithoutTarget) {
  const json cursor = at("Mystery", 3);
  EXPECT_EQ(status(cursor), status_message(range(cursor, cursor), "warning",
                                           "Unresolved reference `Mystery` \xE2\x80\x94 no target to open"));
  // A keyword, a blank line, a position past the text, a document never opened: null, no status.
  EXPECT_EQ(definition(at("instances")), nullptr);
  EXPECT_EQ(definition(at("\n\nmodule Board", 1)), nullptr);
  EXPECT_EQ(definition(point(400, 0)), nullptr);
  EXPECT_EQ(definition(at("Osc"), "file:///nowhere/else.vorn"), nullptr);
}

}  // namespace
}  // namespace vorn::test
