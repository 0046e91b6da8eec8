// A small language-server client for the tests: spawns the built server over pipes and speaks the
// base protocol with it, with a timeout on every wait so a hang fails instead of blocking.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

namespace vorn::test {

using namespace std::chrono_literals;
using nlohmann::json;

// A fresh directory, removed with everything in it at the end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Writes `text` to `path`, creating the directories above it.
void write_file(const std::filesystem::path& path, std::string_view text);

// The server runs with VORN_LIBRARY_PATH unset and TMPDIR pointing at a directory of its own, so
// neither the caller's library path nor other runs' extracted files reach it.
class ServerProcess {
 public:
  ServerProcess();
  // A server run in this process on its own thread by `serve`, over the pipes it is given (its
  // input and output); the exit status is 0 once `serve` has returned.
  explicit ServerProcess(std::function<void(int input_fd, int output_fd)> serve);
  ~ServerProcess();
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  void send(const json& message);
  void send_raw(std::string_view bytes);
  void request(const json& id, std::string_view method, std::optional<json> params = json::object());
  void notify(std::string_view method, std::optional<json> params = json::object());

  // The next message, or nothing on a timeout or at the end of the server's output.
  std::optional<json> read_message(std::chrono::milliseconds timeout = 30s);
  // The same, as the body's bytes, for checks of member order.
  std::optional<std::string> read_body(std::chrono::milliseconds timeout = 30s);
  // Every message until the server's output ends (the server must be on its way out).
  std::vector<json> read_all(std::chrono::milliseconds timeout = 60s);

  void close_input();
  void close_output();  // the server's standard output loses its reader
  // The exit status; nothing when the server did not exit in time (it is killed then).
  std::optional<int> wait_exit(std::chrono::milliseconds timeout = 60s);
  std::string stderr_text();

  // initialize + initialized, checking the answer arrives.
  void initialize();
  // The parameters of the next message, which must publish diagnostics; null on a timeout.
  json next_publish();
  // shutdown + exit, checking that nothing unexpected comes before the answer to "shutdown", and
  // that the server exits with 0 and writes nothing to its standard error.
  void shut_down();

  // The server's TMPDIR.
  const std::filesystem::path& tmpdir() const { return tmpdir_.path(); }

 private:
  bool fill(std::chrono::steady_clock::time_point deadline);

  TempDir tmpdir_;
  int pid_ = -1;
  int input_ = -1;   // the server's stdin
  int output_ = -1;  // the server's stdout
  int error_ = -1;   // the server's stderr
  std::string buffer_;
  std::string errors_;
  std::optional<int> status_;
  std::thread thread_;  // the in-process server
};

json response(const json& id, const json& result);
json error_response(const json& id, int code, std::string_view message);
json publish(std::string_view uri, const json& diagnostics = json::array());
json did_open(std::string_view uri, std::string_view text);

// The protocol position of the first occurrence of `snippet` in the ASCII `text`, moved `offset`
// characters into it.
json position_in(std::string_view text, std::string_view snippet, std::size_t offset = 0);

}  // namespace vorn::test
