#include "server/transport.hpp"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>

#include "text/ascii.hpp"

namespace vorn {

namespace {

// Reads grow the buffer by what actually arrives, never by what a header announces. One fixed
// size (a pipe's usual capacity) keeps the zero-filled room per read proportional to what a read
// can bring.
constexpr std::size_t read_size = 64 * 1024;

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

FrameReader::FrameReader(int fd, int stop_fd) : fd_(fd), stop_fd_(stop_fd) {}

void FrameReader::compact() {
  if (pos_ == 0) return;
  buffer_.erase(0, pos_);
  scan_ -= std::min(scan_, pos_);
  pos_ = 0;
}

bool FrameReader::fill() {
  compact();
  pollfd fds[2] = {{fd_, POLLIN, 0}, {stop_fd_, POLLIN, 0}};
  const nfds_t count = stop_fd_ >= 0 ? 2 : 1;
  for (;;) {
    const int ready = ::poll(fds, count, -1);
    if (ready < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (count == 2 && fds[1].revents != 0) return false;
    if (fds[0].revents == 0) continue;
    const std::size_t old_size = buffer_.size();
    buffer_.resize(old_size + read_size);
    const ssize_t got = ::read(fd_, buffer_.data() + old_size, read_size);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) {
      buffer_.resize(old_size);
      continue;
    }
    buffer_.resize(old_size + static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
    return got > 0;
  }
}

bool FrameReader::read_line(std::string_view& line) {
  for (;;) {
    const auto newline = buffer_.find('\n', scan_);
    if (newline != std::string::npos) {
      std::size_t end = newline;
      if (end > pos_ && buffer_[end - 1] == '\r') --end;
      line = std::string_view(buffer_).substr(pos_, end - pos_);
      pos_ = newline + 1;
      scan_ = pos_;
      return true;
    }
    scan_ = buffer_.size();
    if (!fill()) return false;
  }
}

Frame FrameReader::next() {
  std::uint64_t length = 0;
  bool has_length = false;
  bool usable = true;
  for (;;) {
    std::string_view line;
    if (!read_line(line)) return Frame{Frame::Kind::End, {}};
    if (line.empty()) break;
    const auto colon = line.find(':');
    if (colon == std::string_view::npos) {
      usable = false;
      continue;
    }
    const std::string_view name = trim(line.substr(0, colon));
    const std::string_view value = trim(line.substr(colon + 1));
    if (ascii_iequals(name, "Content-Length")) {
      const auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), length);
      has_length = ec == std::errc{} && ptr == value.data() + value.size() && !value.empty();
    } else if (ascii_iequals(name, "Content-Type")) {
      usable = usable && utf8_content_type(value);
    }
  }
  // Without a length the body cannot be skipped; the next header line is looked for right away.
  if (!has_length) return Frame{Frame::Kind::Undecodable, {}};

  while (buffer_.size() - pos_ < length) {
    if (!fill()) return Frame{Frame::Kind::End, {}};
  }
  const auto size = static_cast<std::size_t>(length);
  Frame frame{usable ? Frame::Kind::Body : Frame::Kind::Undecodable, {}};
  if (usable) {
    if (pos_ == 0 && buffer_.size() == size) {
      frame.body = std::move(buffer_);
      buffer_.clear();
    } else {
      frame.body.assign(buffer_, pos_, size);
    }
  }
  pos_ += size;
  scan_ = pos_;
  if (pos_ >= buffer_.size()) {
    buffer_.clear();
    pos_ = scan_ = 0;
  }
  return frame;
}

std::string frame_message(std::string_view body) {
  std::string out = "Content-Length: ";
  out += std::to_string(body.size());
  out += "\r\n\r\n";
  out += body;
  return out;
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
