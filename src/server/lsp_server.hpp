// A small JSON-RPC 2.0 / language-server framework: one reader thread frames and decodes messages
// into a queue; the thread that calls `serve` runs every handler, in arrival order, to completion.
// It keeps the protocol's life-cycle state and answers everything that has no handler.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include <nlohmann/json.hpp>

namespace vorn {

namespace error_code {
inline constexpr int parse_error = -32700;
inline constexpr int invalid_request = -32600;
inline constexpr int method_not_found = -32601;
inline constexpr int invalid_params = -32602;
inline constexpr int internal_error = -32603;
inline constexpr int server_not_initialized = -32002;
inline constexpr int request_cancelled = -32800;
}  // namespace error_code

enum class ServerState : std::uint8_t { Uninitialized, Initialized, ShutDown };

// One decoded incoming message.
struct Incoming {
  enum class Kind : std::uint8_t { Request, Notification, Response, Undecodable, End };
  Kind kind = Kind::End;
  nlohmann::json id;                     // requests only: an integer or a string
  std::string method;                    // requests and notifications
  std::optional<nlohmann::json> params;  // absent (or null) counts as missing
  bool cancelled = false;                // set by "$/cancelRequest" while still queued
};

// Decodes one message body; anything that is not a JSON-RPC 2.0 request, notification or
// response is `undecodable`.
Incoming decode_message(std::string_view body);

// Serialises an outgoing message; text that is not valid UTF-8 is replaced, never thrown on.
std::string encode_message(const nlohmann::json& message);
std::string encode_message(const nlohmann::ordered_json& message);

class OutputChannel;

// The handle through which handlers send notifications to the editor. Copies share one connection.
// Notifications go out only while the state is initialised or shut down; otherwise they are dropped.
class Client {
 public:
  void send_notification(std::string_view method, nlohmann::json params) const;
  // A whole notification message whose members keep the order they were written in.
  void send_notification(const nlohmann::ordered_json& message) const;

 private:
  bool may_notify() const;
  friend class LspServer;
  explicit Client(std::shared_ptr<OutputChannel> connection);
  std::shared_ptr<OutputChannel> connection_;
};

// Thrown when parameters cannot be read as the record a handler takes.
struct InvalidParams : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The parameters read as `Record` through its `from_json`, which may take them apart; whatever
// goes wrong while reading throws InvalidParams.
template <typename Record>
Record decode_params(nlohmann::json&& params) {
  Record record;
  try {
    from_json(std::move(params), record);
  } catch (const nlohmann::json::exception& failure) {
    throw InvalidParams(failure.what());
  }
  return record;
}

// An answer written through its `to_json`; an empty optional answers null.
template <typename Answer>
nlohmann::json encode_answer(Answer&& answer) {
  return nlohmann::json(std::forward<Answer>(answer));
}
template <typename Answer>
nlohmann::json encode_answer(std::optional<Answer>&& answer) {
  return answer ? encode_answer(std::move(*answer)) : nlohmann::json(nullptr);
}

class LspServer {
 public:
  // Handlers take the parameters as JSON. A handler that throws InvalidParams answers a request
  // with "Invalid params"; any other std::exception answers it with "Internal error" (its text in
  // `data`). A notification that throws is dropped. Serving goes on either way.
  using RequestHandler = std::function<nlohmann::json(nlohmann::json params)>;
  using NotificationHandler = std::function<void(nlohmann::json params)>;

  enum class Params : std::uint8_t { Required, None };

  LspServer(int input_fd, int output_fd);
  ~LspServer();
  LspServer(const LspServer&) = delete;
  LspServer& operator=(const LspServer&) = delete;

  Client client() const;

  // "initialize" and "shutdown" move the life-cycle state after their handler has answered;
  // "exit" is the framework's own and needs no handler.
  void on_request(std::string method, RequestHandler handler, Params params = Params::Required);
  void on_notification(std::string method, NotificationHandler handler);

  // The same for a handler that takes its parameters as `Record` (read by decode_params) and
  // returns an answer for encode_answer.
  template <typename Record, typename Handler>
  void on_request(std::string method, Handler handler) {
    on_request(std::move(method), [handler = std::move(handler)](nlohmann::json params) {
      return encode_answer(handler(decode_params<Record>(std::move(params))));
    });
  }
  template <typename Record, typename Handler>
  void on_notification(std::string method, Handler handler) {
    on_notification(std::move(method), [handler = std::move(handler)](nlohmann::json params) {
      handler(decode_params<Record>(std::move(params)));
    });
  }

  enum class Outcome : std::uint8_t { Finished, NoReader };
  // Serves until "exit", the end of input or a failed write. `no_reader` when the reader thread
  // could not be started (nothing has been read then).
  Outcome serve();

 private:
  struct Route {
    RequestHandler handler;
    Params params;
  };

  void handle(Incoming& message);
  void handle_request(Incoming& message);
  void handle_notification(Incoming& message);
  void respond(const nlohmann::json& id, nlohmann::json result);
  void respond_error(const nlohmann::json& id, int code, std::string_view message,
                     std::optional<std::string_view> data = std::nullopt);

  int input_fd_;
  std::shared_ptr<OutputChannel> connection_;
  std::unordered_map<std::string, Route> requests_;
  std::unordered_map<std::string, NotificationHandler> notifications_;
  bool exit_ = false;
};

}  // namespace vorn
