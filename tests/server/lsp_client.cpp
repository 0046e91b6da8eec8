/*
 * Runs a language server for tests and talks the base protocol with it over pipes: either the
 * built vorn-lsp binary started with posix_spawn, or a serve function run on a thread in this
 * process. Outgoing messages are JSON bodies behind a Content-Length header written to the
 * server's stdin. Incoming bytes pile up in buffer_, from which read_body cuts one framed message
 * at a time. Every wait carries a deadline: writes are non-blocking and poll, reads poll for the
 * remaining time, and wait_exit polls waitpid and kills the server on timeout. stderr_text waits
 * for the exit itself, and the destructor kills and reaps a process nobody waited for.
 */
#include "lsp_client.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

// The process environment, which the constructor copies into the server's environment after
// filtering.
extern char** environ;

namespace vorn::test {

namespace {

using Clock = std::chrono::steady_clock;

// Clamps at 0 because a negative timeout makes poll wait forever; once the deadline has passed,
// poll only checks readiness and returns.
int remaining_ms(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Setting -1 makes repeated closes, such as an explicit close followed by the destructor, do
// nothing.
void close_fd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

}  // namespace

// mkdtemp replaces the XXXXXX in place, and canonical then stores the path with symlinks resolved.
TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "vorn-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
  path_ = std::filesystem::canonical(pattern);
}

// Errors are swallowed so the destructor never throws.
TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void write_file(const std::filesystem::path& path, std::string_view text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  // A failed open or write leaves the stream in a failed state, which this single check catches.
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

ServerProcess::ServerProcess() {
  // Ignoring SIGPIPE makes a write to a server that has gone away fail with EPIPE, instead of
  // killing the test process.
  std::signal(SIGPIPE, SIG_IGN);
  int in[2], out[2], err[2];
  // All ends are close-on-exec. dup2 onto 0, 1 and 2 gives the child copies without that flag, so
  // the child keeps only those three. In particular it holds no copy of stdin's write end, which
  // would stop the server from ever seeing end of input.
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe");
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  // VORN_BINARY_DIR is a string macro that must be defined at compile time.
  const std::string path = VORN_BINARY_DIR "/vorn-lsp";
  char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
  std::vector<std::string> variables;
  // The strings in `variables` must outlive posix_spawn, because `environment` points into their
  // buffers.
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view variable(*entry);
    if (variable.starts_with("VORN_LIBRARY_PATH=") || variable.starts_with("TMPDIR=")) continue;
    variables.emplace_back(variable);
  }
  variables.push_back("TMPDIR=" + tmpdir_.path().string());
  std::vector<char*> environment;
  for (std::string& variable : variables) environment.push_back(variable.data());
  environment.push_back(nullptr);
  // posix_spawn returns an error number instead of setting errno, so only zero means success.
  const int spawned = ::posix_spawn(&pid_, path.c_str(), &actions, nullptr, argv, environment.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  // The child's pipe ends were closed above, so end of file on output_ or error_ means the server
  // itself closed them.
  input_ = in[1];
  output_ = out[0];
  error_ = err[0];
  if (spawned != 0) throw std::runtime_error("cannot spawn " + path);
  // Writes must not block forever on a server that stopped reading.
  ::fcntl(input_, F_SETFL, ::fcntl(input_, F_GETFL) | O_NONBLOCK);
}

// There is no stderr pipe and no pid here: error_ stays -1, so stderr_text returns an empty
// string, and pid_ stays -1, so nothing is ever killed.
ServerProcess::ServerProcess(std::function<void(int input_fd, int output_fd)> serve) {
  std::signal(SIGPIPE, SIG_IGN);
  int in[2], out[2];
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  input_ = in[1];
  output_ = out[0];
  // The thread owns the server's pipe ends and closes them once serve returns, which gives the
  // client end of file on output_.
  thread_ = std::thread([serve = std::move(serve), input = in[0], output = out[1]] {
    serve(input, output);
    ::close(input);
    ::close(output);
  });
  ::fcntl(input_, F_SETFL, ::fcntl(input_, F_GETFL) | O_NONBLOCK);
}

ServerProcess::~ServerProcess() {
  if (thread_.joinable()) {
    // The server sees the end of its input, and a write of its fails rather than blocks.
    close_fd(input_);
    close_fd(output_);
    thread_.join();
  }
  // A process that is still running, or was never waited for, is killed and reaped so no zombie is
  // left behind.
  if (!status_ && pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  close_fd(input_);
  close_fd(output_);
  close_fd(error_);
}

// Loops over partial writes. When the pipe is full, it polls for writability until one 30-second
// deadline covering the whole message runs out.
void ServerProcess::send_raw(std::string_view bytes) {
  const auto deadline = Clock::now() + 30s;
  while (!bytes.empty()) {
    if (input_ < 0) throw std::runtime_error("input closed");
    const ssize_t written = ::write(input_, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
      continue;
    }
    // With SIGPIPE ignored, a server that has gone away shows up here as EPIPE and throws.
    if (written < 0 && errno != EAGAIN && errno != EINTR) throw std::runtime_error("write failed");
    pollfd fd{input_, POLLOUT, 0};
    // Only a poll timeout throws here; an error state from poll goes round the loop again, and the
    // next write reports it.
    if (::poll(&fd, 1, remaining_ms(deadline)) == 0) throw std::runtime_error("write timed out");
  }
}

void ServerProcess::send(const json& message) {
  // dump() without an indent gives compact bytes, and Content-Length counts those bytes.
  const std::string body = message.dump();
  send_raw("Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
}

void ServerProcess::request(const json& id, std::string_view method, std::optional<json> params) {
  json message{{"jsonrpc", "2.0"}, {"id", id}, {"method", method}};
  if (params) message["params"] = std::move(*params);
  send(message);
}

void ServerProcess::notify(std::string_view method, std::optional<json> params) {
  json message{{"jsonrpc", "2.0"}, {"method", method}};
  if (params) message["params"] = std::move(*params);
  send(message);
}

// Performs one read of up to 64 KiB and appends it to buffer_. It returns false on timeout, end of
// file, a read error, or once output_ has been closed.
bool ServerProcess::fill(Clock::time_point deadline) {
  if (output_ < 0) return false;
  pollfd fd{output_, POLLIN, 0};
  if (::poll(&fd, 1, remaining_ms(deadline)) <= 0) return false;
  char chunk[65536];
  const ssize_t got = ::read(output_, chunk, sizeof chunk);
  if (got <= 0) return false;
  buffer_.append(chunk, static_cast<std::size_t>(got));
  return true;
}

std::optional<json> ServerProcess::read_message(std::chrono::milliseconds timeout) {
  std::optional<std::string> body = read_body(timeout);
  if (!body) return std::nullopt;
  // Throws if the body is not valid JSON.
  return json::parse(*body);
}

std::optional<std::string> ServerProcess::read_body(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  std::size_t header_end;
  while ((header_end = buffer_.find("\r\n\r\n")) == std::string::npos) {
    if (!fill(deadline)) return std::nullopt;
  }
  const std::string header = buffer_.substr(0, header_end);
  const std::string prefix = "Content-Length: ";
  // The server may send only a single Content-Length header; any other header throws instead of
  // being skipped.
  if (!header.starts_with(prefix) || header.find("\r\n") != std::string::npos) {
    throw std::runtime_error("unexpected header: " + header);
  }
  const std::size_t length = std::stoul(header.substr(prefix.size()));
  // For "Content-Length: 2" the header ends at 17, so the two body bytes sit at 21 and 22, and 23
  // bytes must be buffered.
  while (buffer_.size() < header_end + 4 + length) {
    if (!fill(deadline)) throw std::runtime_error("truncated body");
  }
  std::string body = buffer_.substr(header_end + 4, length);
  // Only this message is removed; bytes of the messages that follow stay in buffer_.
  buffer_.erase(0, header_end + 4 + length);
  return body;
}

std::vector<json> ServerProcess::read_all(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  std::vector<json> messages;
  // All reads share one deadline, and each gets what is left of it; a negative remainder becomes a
  // poll timeout of 0 in remaining_ms.
  while (auto message = read_message(std::chrono::duration_cast<std::chrono::milliseconds>(
             deadline - Clock::now()))) {
    messages.push_back(std::move(*message));
  }
  return messages;
}

void ServerProcess::close_input() { close_fd(input_); }

void ServerProcess::close_output() { close_fd(output_); }

std::optional<int> ServerProcess::wait_exit(std::chrono::milliseconds timeout) {
  // The first result is cached, so later calls and stderr_text do not wait again.
  if (status_) return status_;
  if (thread_.joinable()) {
    // The in-process server is joined without any timeout.
    thread_.join();
    status_ = 0;
    return status_;
  }
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    int status = 0;
    const pid_t done = ::waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      // A signal is reported the way shells do, for example SIGKILL (9) becomes 137.
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      return status_;
    }
    if (Clock::now() >= deadline) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
      // With status_ set, the destructor does not kill the process a second time.
      status_ = -1;
      return std::nullopt;
    }
    std::this_thread::sleep_for(5ms);
  }
}

std::string ServerProcess::stderr_text() {
  // Waiting for the exit first means everything the server wrote to stderr is already in the pipe,
  // so reading until end of file cannot hang on a live writer.
  if (!status_) wait_exit();
  char chunk[4096];
  ssize_t got;
  while (error_ >= 0 && (got = ::read(error_, chunk, sizeof chunk)) > 0) {
    errors_.append(chunk, static_cast<std::size_t>(got));
  }
  close_fd(error_);
  return errors_;
}

void ServerProcess::initialize() {
  // Assumes the next message is the answer to this request; anything sent earlier by the server
  // would be taken for it.
  request(0, "initialize", json{{"capabilities", json::object()}});
  const auto answer = read_message();
  if (!answer || !answer->contains("result")) throw std::runtime_error("initialize failed");
  notify("initialized");
}

json ServerProcess::next_publish() {
  const std::optional<json> message = read_message();
  // A timeout or end of output gives null, which callers can compare against.
  if (!message) return json();
  EXPECT_EQ((*message)["method"], "textDocument/publishDiagnostics");
  return (*message)["params"];
}

void ServerProcess::shut_down() {
  // Uses a string id so it cannot clash with the numeric ids tests use.
  request("end", "shutdown", std::nullopt);
  EXPECT_EQ(read_message(), response("end", nullptr));
  notify("exit", std::nullopt);
  EXPECT_EQ(wait_exit(), 0);
  EXPECT_EQ(stderr_text(), "");
}

json response(const json& id, const json& result) {
  return json{{"jsonrpc", "2.0"}, {"id", id}, {"result", result}};
}

json error_response(const json& id, int code, std::string_view message) {
  return json{{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}};
}

// The diagnostics default to an empty array, the form expected for a document with no findings.
json publish(std::string_view uri, const json& diagnostics) {
  return json{{"jsonrpc", "2.0"},
              {"method", "textDocument/publishDiagnostics"},
              {"params", {{"uri", uri}, {"diagnostics", diagnostics}}}};
}

json did_open(std::string_view uri, std::string_view text) {
  return json{{"textDocument", {{"uri", uri}, {"languageId", "vorn"}, {"version", 1}, {"text", text}}}};
}

json position_in(std::string_view text, std::string_view snippet, std::size_t offset) {
  const std::size_t found = text.find(snippet);
  EXPECT_NE(found, std::string_view::npos) << snippet;
  const std::size_t point = found + offset;
  const std::size_t line_start = text.rfind('\n', point - 1) + 1;  // npos + 1 is 0
  const auto line = std::count(text.begin(), text.begin() + point, '\n');
  return json{{"line", line}, {"character", point - line_start}};
}

}  // namespace vorn::test
