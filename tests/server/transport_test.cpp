// The frame reader in process: an overlong header line costs no memory, a body that memory cannot
// hold is skipped whole.
#include "server/transport.hpp"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <thread>

#include "allocation_limit.hpp"

namespace vorn {
namespace {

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
  EXPECT_EQ(skipped.kind, Frame::Kind::Undecodable);
  EXPECT_EQ(glued.kind, Frame::Kind::Body);
  EXPECT_EQ(glued.body, "{}");
  EXPECT_EQ(end.kind, Frame::Kind::End);
  EXPECT_LT(grown_kib, 16 * 1024);
}

// A body that memory cannot hold is skipped to its end as it arrives: every byte of it is shown
// in order, its length is reported, and the frame after it is read.
TEST(FrameReader, BodyThatCannotBeHeldIsSkippedWhole) {
  int fds[2];
  ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
  std::string body(4 << 20, 'x');
  for (std::size_t at = 0; at < body.size(); at += 4093) body[at] = static_cast<char>('a' + at % 26);
  const std::string input =
      "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body + "Content-Length: 2\r\n\r\n{}";
  std::thread writer([&input, out = fds[1]] {
    (void)write_all(out, input);
    ::close(out);
  });
  std::string seen;
  seen.reserve(body.size());
  Frame dropped;
  Frame after;
  Frame end;
  {
    const test::AllocationLimit limit(1 << 20);
    FrameReader reader(fds[0], -1);
    dropped = reader.next([&seen](std::string_view bytes) { seen += bytes; });
    after = reader.next();
    end = reader.next();
  }
  writer.join();
  ::close(fds[0]);
  EXPECT_EQ(dropped.kind, Frame::Kind::Dropped);
  EXPECT_EQ(dropped.length, body.size());
  EXPECT_TRUE(dropped.body.empty());
  EXPECT_TRUE(seen == body);
  EXPECT_EQ(after.kind, Frame::Kind::Body);
  EXPECT_EQ(after.body, "{}");
  EXPECT_EQ(end.kind, Frame::Kind::End);
}

// Header then body, whole, whatever the body's size: the large one is written in many parts
// through a pipe read in small pieces.
TEST(WriteMessage, HeaderThenWholeBody) {
  std::string large(3 << 20, 'x');
  for (std::size_t at = 0; at < large.size(); at += 4093) large[at] = static_cast<char>('a' + at % 26);
  for (const std::string& body : {std::string(), std::string("{}"), large}) {
    int fds[2];
    ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    bool written = false;
    std::thread writer([&, out = fds[1]] {
      written = write_message(out, body);
      ::close(out);
    });
    std::string got;
    char piece[1000];
    for (ssize_t n; (n = ::read(fds[0], piece, sizeof piece)) > 0;) got.append(piece, static_cast<std::size_t>(n));
    writer.join();
    ::close(fds[0]);
    EXPECT_TRUE(written);
    EXPECT_TRUE(got == "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body) << body.size();
  }
}

}  // namespace
}  // namespace vorn
