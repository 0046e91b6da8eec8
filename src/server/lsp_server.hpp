// A small JSON-RPC 2.0 / language-server framework: one reader thread frames and decodes messages
// into a queue; the thread that calls `serve` runs every handler, in arrival order, to completion.
// It keeps the protocol's life-cycle state and answers everything that has no handler. A message
// that memory cannot hold while it is read is dropped, and the editor told so; serving goes on.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>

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
  enum class Kind : std::uint8_t {
    Request,
    Notification,
    Response,
    Undecodable,
    Unreadable,  // memory ran out while it was read: dropped
    End,
  };
  Kind kind = Kind::End;
  // An integer or a string: a request's, or an unreadable message's when it could be found
  // without decoding the message (else null).
  nlohmann::json id;
  std::string method;                    // requests and notifications
  std::optional<nlohmann::json> params;  // absent (or null) counts as missing
  bool cancelled = false;                // set by "$/cancelRequest" while still queued
  std::uint64_t size = 0;                // unreadable only: the body's byte count
};

// Decodes one message body; anything that is not a JSON-RPC 2.0 request, notification or
// response is `undecodable`.
Incoming decode_message(std::string_view body);

// Serialises an outgoing message; text that is not valid UTF-8 is replaced, never thrown on.
std::string encode_message(const nlohmann::json& message);
std::string encode_message(const nlohmann::ordered_json& message);

// A value already written as JSON text (as `encode_message` would write it), sent as it stands.
struct EncodedJson {
  std::string text;
};

// What a request handler answers: a tree, or text a handler wrote itself because the tree of a
// large answer would cost more than the answer.
using Answer = std::variant<nlohmann::json, EncodedJson>;

class OutputChannel;
class MessageQueue;

// The handle through which handlers send notifications to the editor. Copies share one connection.
// Notifications go out only while the state is initialised or shut down; otherwise they are dropped.
class Client {
 public:
  void send_notification(std::string_view method, nlohmann::json params) const;
  // A whole notification message whose members keep the order they were written in.
  void send_notification(const nlohmann::ordered_json& message) const;
  void send_notification(const EncodedJson& message) const;

 private:
  bool may_notify() const;
  friend class LspServer;
  explicit Client(std::shared_ptr<OutputChannel> connection);
  std::shared_ptr<OutputChannel> connection_;
};

// What a handler may see of the message that waits after the one it handles, to skip work that
// message makes useless. Copies share one queue; a default one never sees anything waiting.
class Lookahead {
 public:
  Lookahead() = default;
  // Whether the message that waits next (if any has arrived) is a notification of `method` whose
  // parameters `test` accepts.
  bool next_is(std::string_view method,
               const std::function<bool(const nlohmann::json& params)>& test) const;

 private:
  friend class LspServer;
  explicit Lookahead(std::shared_ptr<MessageQueue> queue);
  std::shared_ptr<MessageQueue> queue_;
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

// An answer written through its `to_json`, unless an overload for its type writes it as text; an
// empty optional answers null.
template <typename Value>
nlohmann::json encode_answer(Value&& answer) {
  return nlohmann::json(std::forward<Value>(answer));
}
template <typename Value>
Answer encode_answer(std::optional<Value>&& answer) {
  if (!answer) return nlohmann::json(nullptr);
  return encode_answer(std::move(*answer));
}

class LspServer {
 public:
  // Handlers take the parameters as JSON. A handler that throws InvalidParams answers a request
  // with "Invalid params"; any other std::exception answers it with "Internal error" (its text in
  // `data`). A notification that throws is dropped. Serving goes on either way.
  using RequestHandler = std::function<Answer(nlohmann::json params)>;
  using NotificationHandler = std::function<void(nlohmann::json params)>;

  enum class Params : std::uint8_t { Required, None };

  LspServer(int input_fd, int output_fd);
  ~LspServer();
  LspServer(const LspServer&) = delete;
  LspServer& operator=(const LspServer&) = delete;

  Client client() const;
  Lookahead lookahead() const;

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

  // Work for the pauses between messages: `idle` runs on the handler thread once no message has
  // come for `delay` after the last one was handled (or serving began), and again at the time it
  // returns if none has come by then; returning nothing, it waits for the next pause.
  using IdleWork = std::function<std::optional<std::chrono::steady_clock::time_point>()>;
  void on_idle(std::chrono::milliseconds delay, IdleWork idle);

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
  void report_unreadable(const Incoming& message);
  void respond(const nlohmann::json& id, Answer result);
  void respond_error(const nlohmann::json& id, int code, std::string_view message,
                     std::optional<std::string_view> data = std::nullopt);

  int input_fd_;
  std::shared_ptr<OutputChannel> connection_;
  std::shared_ptr<MessageQueue> queue_;
  std::unordered_map<std::string, Route> requests_;
  std::unordered_map<std::string, NotificationHandler> notifications_;
  std::chrono::milliseconds idle_delay_{0};
  IdleWork idle_;  // none: the handler thread waits for messages only
  bool exit_ = false;
};

}  // namespace vorn
