// The protocol's base framing over file descriptors: header lines ("Content-Length", optional
// "Content-Type"), an empty line, then the body.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vorn {

struct Frame {
  enum class Kind : std::uint8_t {
    Body,         // a complete Body
    Undecodable,  // a header block without a usable length, or with a charset other than UTF-8
    End,          // end of input (or the reader was stopped)
  };
  Kind kind = Kind::End;
  std::string body;
};

// Reads frames from `fd`. When `stop_fd` (may be -1) becomes readable, reading ends as at the end
// of input, so a reader blocked on `fd` can be released from another thread.
class FrameReader {
 public:
  FrameReader(int fd, int stop_fd);
  Frame next();

 private:
  bool fill();
  bool read_line(std::string_view& line);
  void compact();

  int fd_;
  int stop_fd_;
  std::string buffer_;
  std::size_t pos_ = 0;   // first unread byte of buffer_
  std::size_t scan_ = 0;  // where the search for the next line break resumes
};

// The header and body of one outgoing message.
std::string frame_message(std::string_view body);

// Writes all of `data`; false when the reading end is gone or the write fails otherwise.
bool write_all(int fd, std::string_view data);

}  // namespace vorn
