// The protocol's base framing over file descriptors: header lines ("Content-Length", optional
// "Content-Type"), an empty line, then the body.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace vorn {

struct Frame {
  enum class Kind : std::uint8_t {
    Body,         // a complete body, valid UTF-8 (each invalid sequence replaced by U+FFFD)
    Undecodable,  // a header block that cannot be used, or a charset other than UTF-8
    Dropped,      // a body that memory could not hold, skipped
    End,          // end of input (or the reader was stopped)
  };
  Kind kind = Kind::End;
  std::string body;
  std::uint64_t length = 0;  // Body and Dropped: the byte count the header announced
};

// Reads frames from `fd`. When `stop_fd` (may be -1) becomes readable, reading ends as at the end
// of input, so a reader blocked on `fd` can be released from another thread.
//
// One bad frame costs one `Undecodable` and nothing more: after a header block that cannot be
// used, the reader skips to the next "Content-Length:" wherever it stands (not only at the start
// of a line), so a following message glued to the bad one is still found. A body whose length
// could be read is skipped whole. Header lines longer than `max_header_line` are skipped while
// they are read, never buffered.
//
// Running out of memory costs one frame as well: a body that cannot be held is skipped to its
// end and comes out `Dropped`, its bytes shown to `dropped` (when given) in order as they go
// past. Reading headers never allocates: the room it needs is taken once, up front.
class FrameReader {
 public:
  static constexpr std::size_t max_header_line = 64 * 1024;
  using Bytes = std::function<void(std::string_view)>;

  FrameReader(int fd, int stop_fd);
  Frame next(const Bytes& dropped = {});

  // The last body was not a message at all (for example cut short by a wrong length): the next
  // frame is looked for at the next "Content-Length:", not right after that body.
  void resync();

 private:
  enum class LineRead : std::uint8_t { Line, TooLong, End };
  struct Header {
    Frame::Kind kind = Frame::Kind::Body;  // Body when a body of `length` bytes follows
    std::uint64_t length = 0;
    bool utf8 = true;
  };

  std::size_t read_some(char* into, std::size_t most);
  bool fill();
  bool read_body(std::string& body, std::uint64_t length);
  bool skip(std::uint64_t length, const Bytes& seen);
  void compact();
  LineRead read_line(std::string_view& line);
  bool skip_to_header();
  Header read_header();
  Header give_up(std::size_t resume_at);

  int fd_;
  int stop_fd_;
  std::string buffer_;
  std::size_t pos_ = 0;   // first unread byte of buffer_
  std::size_t scan_ = 0;  // where the search for the next line break resumes
  bool resync_ = false;   // the next frame starts at the next "Content-Length:"
};

// Writes one outgoing message, its header and then `body`, with no copy of the body (a large
// publication is tens of MB); false when the reading end is gone or the write fails otherwise.
bool write_message(int fd, std::string_view body);

// Writes all of `data`; false when the reading end is gone or the write fails otherwise.
bool write_all(int fd, std::string_view data);

}  // namespace vorn
