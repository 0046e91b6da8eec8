#include "server/transport.hpp"

#include <poll.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <iterator>
#include <new>

#include "text/ascii.hpp"
#include "text/utf8_repair.hpp"

namespace vorn {

namespace {

// Reads grow the buffer by what actually arrives, never by what a header announces. One fixed
// size (a pipe's usual capacity) keeps the zero-filled room per read proportional to what a read
// can bring.
constexpr std::size_t read_size = 64 * 1024;

// Where a frame starts again after a bad one; header names are compared ASCII case-insensitively.
constexpr std::string_view length_header = "content-length:";

// The first "Content-Length:" at or after `from`.
std::size_t find_length_header(std::string_view text, std::size_t from) {
  while (from < text.size() && text.size() - from >= length_header.size()) {
    const std::size_t at = text.find_first_of("cC", from);
    if (at == std::string_view::npos || text.size() - at < length_header.size()) break;
    std::size_t i = 1;
    while (i < length_header.size() && ascii_lower(text[at + i]) == length_header[i]) ++i;
    if (i == length_header.size()) return at;
    from = at + 1;
  }
  return std::string_view::npos;
}

std::string_view trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// A "Content-Type" is acceptable unless it names a charset other than UTF-8.
bool utf8_content_type(std::string_view value) {
  std::size_t semicolon = value.find(';');
  while (semicolon != std::string_view::npos) {
    value.remove_prefix(semicolon + 1);
    semicolon = value.find(';');
    std::string_view parameter = trim(value.substr(0, semicolon));
    const auto equals = parameter.find('=');
    if (equals == std::string_view::npos) continue;
    if (!ascii_iequals(trim(parameter.substr(0, equals)), "charset")) continue;
    std::string_view charset = trim(parameter.substr(equals + 1));
    if (charset.size() >= 2 && charset.front() == '"' && charset.back() == '"') {
      charset = charset.substr(1, charset.size() - 2);
    }
    if (!ascii_iequals(charset, "utf-8") && !ascii_iequals(charset, "utf8")) return false;
  }
  return true;
}

}  // namespace

FrameReader::FrameReader(int fd, int stop_fd) : fd_(fd), stop_fd_(stop_fd) {
  // The most a header line and one read can take; the buffer never grows past it.
  buffer_.reserve(max_header_line + read_size);
}

void FrameReader::compact() {
  if (pos_ == 0) return;
  buffer_.erase(0, pos_);
  scan_ -= std::min(scan_, pos_);
  pos_ = 0;
}

std::size_t FrameReader::read_some(char* into, std::size_t most) {
  pollfd fds[2] = {{fd_, POLLIN, 0}, {stop_fd_, POLLIN, 0}};
  const nfds_t count = stop_fd_ >= 0 ? 2 : 1;
  for (;;) {
    const int ready = ::poll(fds, count, -1);
    if (ready < 0) {
      if (errno == EINTR) continue;
      return 0;
    }
    if (count == 2 && fds[1].revents != 0) return 0;
    if (fds[0].revents == 0) continue;
    const ssize_t got = ::read(fd_, into, most);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    return static_cast<std::size_t>(std::max<ssize_t>(got, 0));
  }
}

bool FrameReader::fill() {
  compact();
  const std::size_t old_size = buffer_.size();
  buffer_.resize(old_size + read_size);
  const std::size_t got = read_some(buffer_.data() + old_size, read_size);
  buffer_.resize(old_size + got);
  return got > 0;
}

bool FrameReader::read_body(std::string& body, std::uint64_t length) {
  // What arrived with the header, then reads of at most what is still missing: the body is its
  // only copy, and nothing after it is read into it.
  const auto buffered = static_cast<std::size_t>(std::min<std::uint64_t>(length, buffer_.size() - pos_));
  body.assign(buffer_, pos_, buffered);
  pos_ += buffered;
  while (body.size() < length) {
    const std::size_t old_size = body.size();
    const auto most = static_cast<std::size_t>(std::min<std::uint64_t>(read_size, length - old_size));
    body.resize(old_size + most);
    const std::size_t got = read_some(body.data() + old_size, most);
    body.resize(old_size + got);
    if (got == 0) return false;
  }
  return true;
}

bool FrameReader::skip(std::uint64_t length, const Bytes& seen) {
  const auto buffered = static_cast<std::size_t>(std::min<std::uint64_t>(length, buffer_.size() - pos_));
  if (seen) seen(std::string_view(buffer_).substr(pos_, buffered));
  pos_ += buffered;
  scan_ = pos_;
  length -= buffered;
  // On the stack: skipping must work when the heap has nothing left to give.
  char chunk[read_size];
  while (length > 0) {
    const std::size_t got = read_some(chunk, static_cast<std::size_t>(std::min<std::uint64_t>(read_size, length)));
    if (got == 0) return false;
    if (seen) seen(std::string_view(chunk, got));
    length -= got;
  }
  return true;
}

FrameReader::LineRead FrameReader::read_line(std::string_view& line) {
  for (;;) {
    const auto newline = buffer_.find('\n', scan_);
    if (newline != std::string::npos) {
      if (newline - pos_ > max_header_line) return LineRead::TooLong;
      std::size_t end = newline;
      if (end > pos_ && buffer_[end - 1] == '\r') --end;
      line = std::string_view(buffer_).substr(pos_, end - pos_);
      pos_ = newline + 1;
      scan_ = pos_;
      return LineRead::Line;
    }
    scan_ = buffer_.size();
    if (buffer_.size() - pos_ > max_header_line) return LineRead::TooLong;
    if (!fill()) return LineRead::End;
  }
}

bool FrameReader::skip_to_header() {
  for (;;) {
    const std::size_t at = find_length_header(buffer_, pos_);
    if (at != std::string::npos) {
      pos_ = scan_ = at;
      return true;
    }
    // Only a header cut by the end of what has arrived is kept, so skipping costs no memory.
    const std::size_t keep = length_header.size() - 1;
    if (buffer_.size() - pos_ > keep) pos_ = buffer_.size() - keep;
    scan_ = pos_;
    if (!fill()) return false;
  }
}

FrameReader::Header FrameReader::give_up(std::size_t resume_at) {
  pos_ = scan_ = resume_at;
  resync_ = true;
  return Header{Frame::Kind::Undecodable};
}

void FrameReader::resync() { resync_ = true; }

FrameReader::Header FrameReader::read_header() {
  if (resync_) {
    if (!skip_to_header()) return Header{Frame::Kind::End};
    resync_ = false;
  }
  Header header;
  bool has_length = false;
  for (;;) {
    std::string_view line;
    const LineRead read = read_line(line);
    if (read == LineRead::End) return Header{Frame::Kind::End};
    // A bad line is given up from its second byte on, so a header further along it (a message
    // glued to garbage without a line break) is found again.
    if (read == LineRead::TooLong) return give_up(pos_ + 1);
    const auto line_start = static_cast<std::size_t>(line.data() - buffer_.data());
    if (line.empty()) break;
    // A line that holds a header further along is garbage with a frame glued to it.
    const auto colon = line.find(':');
    if (colon == std::string_view::npos ||
        find_length_header(line, line.find_first_not_of(" \t") + 1) != std::string_view::npos) {
      return give_up(line_start + 1);
    }
    const std::string_view name = trim(line.substr(0, colon));
    const std::string_view value = trim(line.substr(colon + 1));
    if (ascii_iequals(name, "Content-Length")) {
      const auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), header.length);
      has_length = ec == std::errc{} && ptr == value.data() + value.size() && !value.empty();
      if (!has_length) return give_up(line_start + 1);
    } else if (ascii_iequals(name, "Content-Type")) {
      header.utf8 = header.utf8 && utf8_content_type(value);
    }
  }
  if (!has_length) return give_up(pos_);
  return header;
}

Frame FrameReader::next(const Bytes& dropped) {
  const Header header = read_header();
  if (header.kind != Frame::Kind::Body) return Frame{header.kind, {}};

  if (!header.utf8) {
    // Skipped as it arrives, never held.
    if (!skip(header.length, {})) return Frame{Frame::Kind::End, {}};
    resync_ = true;
    return Frame{Frame::Kind::Undecodable, {}};
  }

  Frame frame{Frame::Kind::Body, {}, header.length};
  try {
    if (!read_body(frame.body, header.length)) return Frame{Frame::Kind::End, {}};
    replace_invalid_utf8(frame.body);
  } catch (const std::bad_alloc&) {
    // The part held is shown and freed before the rest is skipped; the next frame follows it.
    if (dropped) dropped(frame.body);
    const std::uint64_t left = header.length - frame.body.size();
    std::string().swap(frame.body);
    if (!skip(left, dropped)) return Frame{Frame::Kind::End, {}};
    return Frame{Frame::Kind::Dropped, {}, header.length};
  }
  scan_ = pos_;
  if (pos_ >= buffer_.size()) {
    buffer_.clear();
    pos_ = scan_ = 0;
  }
  return frame;
}

bool write_message(int fd, std::string_view body) {
  const std::string header = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
  std::string_view parts[] = {header, body};
  std::size_t first = 0;  // the parts before it are written
  while (first < std::size(parts)) {
    iovec vectors[std::size(parts)];
    int count = 0;
    for (std::size_t part = first; part < std::size(parts); ++part) {
      vectors[count++] = iovec{const_cast<char*>(parts[part].data()), parts[part].size()};
    }
    const ssize_t written = ::writev(fd, vectors, count);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    auto left = static_cast<std::size_t>(written);
    while (first < std::size(parts) && left >= parts[first].size()) left -= parts[first++].size();
    if (first < std::size(parts)) parts[first].remove_prefix(left);
  }
  return true;
}

bool write_all(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t written = ::write(fd, data.data(), data.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace vorn
