// The frame reader in process: bodies come out as valid UTF-8; an overlong header line costs no memory.
#include "server/transport.hpp"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace vorn {
namespace {

// The frames read from `input`, written whole into a pipe first.
std::vector<Frame> read_frames(const std::string& input) {
  int fds[2];
  EXPECT_EQ(::pipe2(fds, O_CLOEXEC), 0);
  EXPECT_TRUE(write_all(fds[1], input));
  ::close(fds[1]);
  FrameReader reader(fds[0], -1);
  std::vector<Frame> frames;
  for (Frame frame = reader.next(); frame.kind != Frame::Kind::end; frame = reader.next()) {
    frames.push_back(std::move(frame));
  }
  ::close(fds[0]);
  return frames;
}

struct Utf8Case {
  const char* name;
  std::string body;
  std::string expected;
};

void PrintTo(const Utf8Case& c, std::ostream* out) { *out << c.name; }

// Each maximal start of a sequence that cannot become well formed is one U+FFFD.
const std::string fffd = "\xEF\xBF\xBD";
const Utf8Case utf8_cases[] = {
    {"valid", "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z", "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z"},
    {"lone_continuation", "a\x80z", "a" + fffd + "z"},
    {"invalid_lead", "\xC0\xF5\xFF", fffd + fffd + fffd},
    {"truncated_four_bytes", "a\xF0\x9F\x98z", "a" + fffd + "z"},
    {"truncated_at_end", "a\xE2\x82", "a" + fffd},
    {"overlong_two_bytes", "\xC0\xAF", fffd + fffd},
    {"overlong_three_bytes", "\xE0\x80\xAF", fffd + fffd + fffd},
    {"surrogate", "\xED\xA0\x80", fffd + fffd + fffd},
    {"above_unicode", "\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},
    {"largest_code_point", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
};

class BodyUtf8 : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(BodyUtf8, InvalidSequencesReplaced) {
  const std::string& body = GetParam().body;
  const auto frames = read_frames("Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
  ASSERT_EQ(frames.size(), 1U);
  EXPECT_EQ(frames[0].kind, Frame::Kind::body);
  EXPECT_EQ(frames[0].body, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, BodyUtf8, ::testing::ValuesIn(utf8_cases),
                         [](const auto& info) { return std::string(info.param.name); });

long peak_rss_kib() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// A header line far beyond the bound is skipped as it arrives: memory stays flat, and the frame
// glued to its end is still read.
TEST(FrameReader, OverlongHeaderLineIsNotBuffered) {
  int fds[2];
  ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
  constexpr std::size_t line_size = std::size_t{64} << 20;
  std::thread writer([out = fds[1]] {
    const std::string chunk(64 * 1024, 'x');
    bool ok = write_all(out, "X-Padding: ");
    for (std::size_t sent = 0; ok && sent < line_size; sent += chunk.size()) ok = write_all(out, chunk);
    ok = ok && write_all(out, "Content-Length: 2\r\n\r\n{}");
    ::close(out);
  });
  const long before = peak_rss_kib();
  FrameReader reader(fds[0], -1);
  const Frame skipped = reader.next();
  const Frame glued = reader.next();
  const Frame end = reader.next();
  const long grown_kib = peak_rss_kib() - before;
  writer.join();
  ::close(fds[0]);
  EXPECT_EQ(skipped.kind, Frame::Kind::undecodable);
  EXPECT_EQ(glued.kind, Frame::Kind::body);
  EXPECT_EQ(glued.body, "{}");
  EXPECT_EQ(end.kind, Frame::Kind::end);
  EXPECT_LT(grown_kib, 16 * 1024);
}

}  // namespace
}  // namespace vorn
