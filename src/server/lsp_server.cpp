#include "server/lsp_server.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <utility>

#include "server/json_reader.hpp"
#include "server/transport.hpp"

namespace vorn {

// The outgoing side and the life-cycle state; used only by the thread that runs the handlers.
class OutputChannel {
 public:
  explicit OutputChannel(int output_fd) : output_fd_(output_fd) {}

  template <class Json>
  void send(const Json& message) {
    send_text(encode_message(message));
  }

  void send_text(std::string_view message) {
    if (closed_) return;
    if (!write_message(output_fd_, message)) closed_ = true;
  }

  bool closed() const { return closed_; }
  ServerState state = ServerState::Uninitialized;

 private:
  int output_fd_;
  bool closed_ = false;
};

// The queue between the reader thread and the handler thread.
class MessageQueue {
 public:
  void push(Incoming message) {
    {
      std::lock_guard lock(mutex_);
      queue_.push_back(std::move(message));
    }
    ready_.notify_one();
  }

  Incoming pop() {
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [this] { return !queue_.empty(); });
    return take_front();
  }

  // Nothing when no message has come by `deadline`.
  std::optional<Incoming> pop_until(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock lock(mutex_);
    if (!ready_.wait_until(lock, deadline, [this] { return !queue_.empty(); })) return std::nullopt;
    return take_front();
  }

  template <typename Test>
  bool front_matches(Test&& test) {
    std::lock_guard lock(mutex_);
    return !queue_.empty() && test(queue_.front());
  }

  // Marks a request that is still waiting; one already taken is answered normally.
  void cancel(const nlohmann::json& id) {
    std::lock_guard lock(mutex_);
    for (Incoming& message : queue_) {
      if (message.kind == Incoming::Kind::Request && message.id == id) message.cancelled = true;
    }
  }

 private:
  Incoming take_front() {
    Incoming message = std::move(queue_.front());
    queue_.pop_front();
    return message;
  }

  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<Incoming> queue_;
};

namespace {

bool valid_id(const nlohmann::json& id) { return id.is_number_integer() || id.is_string(); }

Incoming unreadable(std::uint64_t size, nlohmann::json id) {
  Incoming message{Incoming::Kind::Unreadable, {}, {}, {}, false, size};
  if (valid_id(id)) message.id = std::move(id);
  return message;
}

// Reads, decodes and queues one message; false at the end of input. Running out of memory on the
// way drops the message: its id is then looked for in the bytes without decoding them.
bool read_message(FrameReader& reader, MessageQueue& queue) {
  MessageIdScan scan;
  Frame frame = reader.next([&scan](std::string_view bytes) { scan.feed(bytes); });
  switch (frame.kind) {
    case Frame::Kind::End:
      queue.push(Incoming{});
      return false;
    case Frame::Kind::Dropped:
      queue.push(unreadable(frame.length, scan.id()));
      return true;
    case Frame::Kind::Undecodable:
      queue.push(Incoming{Incoming::Kind::Undecodable, {}, {}, {}, false});
      return true;
    case Frame::Kind::Body:
      break;
  }
  Incoming message;
  try {
    replace_lone_surrogate_escapes(frame.body);
    message = decode_message(frame.body);
    // A body that is not JSON at all was most likely cut by a wrong length; what follows it is
    // not trusted to start a frame.
    if (message.kind == Incoming::Kind::Undecodable && !nlohmann::json::accept(frame.body)) {
      reader.resync();
    }
  } catch (const std::bad_alloc&) {
    scan.feed(frame.body);
    std::string().swap(frame.body);  // before the report asks for memory
    message = unreadable(frame.length, scan.id());
  }
  if (message.kind == Incoming::Kind::Notification && message.method == "$/cancelRequest" &&
      message.params && message.params->is_object()) {
    const auto id = message.params->find("id");
    if (id != message.params->end() && valid_id(*id)) queue.cancel(*id);
  }
  queue.push(std::move(message));
  return true;
}

void read_messages(int input_fd, int stop_fd, MessageQueue& queue) {
  FrameReader reader(input_fd, stop_fd);
  for (;;) {
    try {
      if (!read_message(reader, queue)) return;
    } catch (const std::bad_alloc&) {
      // Not even the report fitted: that message goes unreported. The end of input is met again
      // by the next read, so it still reaches the handler.
    }
  }
}

}  // namespace

Incoming decode_message(std::string_view body) {
  Incoming undecodable{Incoming::Kind::Undecodable, {}, {}, {}, false};
  nlohmann::json message = parse_json(body);
  if (!message.is_object()) return undecodable;
  const auto version = message.find("jsonrpc");
  if (version == message.end() || *version != "2.0") return undecodable;

  Incoming out;
  const auto method = message.find("method");
  const auto id = message.find("id");
  if (method == message.end()) {
    // A response to a request of ours; this server sends none, so it is only recognised.
    const bool answer = message.contains("result") || message.contains("error");
    if (id == message.end() || !answer) return undecodable;
    out.kind = Incoming::Kind::Response;
    return out;
  }
  if (!method->is_string()) return undecodable;
  out.method = method->get<std::string>();
  if (id != message.end()) {
    if (!valid_id(*id)) return undecodable;
    out.kind = Incoming::Kind::Request;
    out.id = std::move(*id);
  } else {
    out.kind = Incoming::Kind::Notification;
  }
  const auto params = message.find("params");
  if (params != message.end() && !params->is_null()) {
    if (!params->is_structured()) return undecodable;
    out.params = std::move(*params);
  }
  return out;
}

std::string encode_message(const nlohmann::json& message) {
  return message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string encode_message(const nlohmann::ordered_json& message) {
  return message.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

Client::Client(std::shared_ptr<OutputChannel> connection) : connection_(std::move(connection)) {}

bool Client::may_notify() const {
  const ServerState state = connection_->state;
  return state == ServerState::Initialized || state == ServerState::ShutDown;
}

void Client::send_notification(std::string_view method, nlohmann::json params) const {
  if (!may_notify()) return;
  connection_->send(
      nlohmann::json{{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}});
}

void Client::send_notification(const nlohmann::ordered_json& message) const {
  if (may_notify()) connection_->send(message);
}

void Client::send_notification(const EncodedJson& message) const {
  if (may_notify()) connection_->send_text(message.text);
}

Lookahead::Lookahead(std::shared_ptr<MessageQueue> queue) : queue_(std::move(queue)) {}

bool Lookahead::next_is(std::string_view method,
                        const std::function<bool(const nlohmann::json& params)>& test) const {
  return queue_ != nullptr && queue_->front_matches([&](const Incoming& next) {
    return next.kind == Incoming::Kind::Notification && next.method == method && next.params &&
           test(*next.params);
  });
}

LspServer::LspServer(int input_fd, int output_fd)
    : input_fd_(input_fd),
      connection_(std::make_shared<OutputChannel>(output_fd)),
      queue_(std::make_shared<MessageQueue>()) {}

LspServer::~LspServer() = default;

Client LspServer::client() const { return Client(connection_); }

Lookahead LspServer::lookahead() const { return Lookahead(queue_); }

void LspServer::on_request(std::string method, RequestHandler handler, Params params) {
  requests_[std::move(method)] = Route{std::move(handler), params};
}

void LspServer::on_notification(std::string method, NotificationHandler handler) {
  notifications_[std::move(method)] = std::move(handler);
}

void LspServer::on_idle(std::chrono::milliseconds delay, IdleWork idle) {
  idle_delay_ = delay;
  idle_ = std::move(idle);
}

LspServer::Outcome LspServer::serve() {
  int stop[2];
  if (::pipe2(stop, O_CLOEXEC) != 0) return Outcome::NoReader;
  std::thread reader;
  try {
    reader = std::thread(read_messages, input_fd_, stop[0], std::ref(*queue_));
  } catch (const std::system_error&) {
    ::close(stop[0]);
    ::close(stop[1]);
    return Outcome::NoReader;
  }

  using Clock = std::chrono::steady_clock;
  std::optional<Clock::time_point> idle_at;  // when the idle work is due if nothing comes first
  if (idle_) idle_at = Clock::now() + idle_delay_;
  while (!exit_ && !connection_->closed()) {
    std::optional<Incoming> message = idle_at ? queue_->pop_until(*idle_at) : queue_->pop();
    if (!message) {
      idle_at = idle_();
      continue;
    }
    if (message->kind == Incoming::Kind::End) break;
    handle(*message);
    if (idle_) idle_at = Clock::now() + idle_delay_;
  }

  // Releases the reader if it still waits for input, then lets it finish.
  (void)write_all(stop[1], "x");
  reader.join();
  ::close(stop[0]);
  ::close(stop[1]);
  return Outcome::Finished;
}

void LspServer::handle(Incoming& message) {
  switch (message.kind) {
    case Incoming::Kind::Request:
      handle_request(message);
      break;
    case Incoming::Kind::Notification:
      handle_notification(message);
      break;
    case Incoming::Kind::Undecodable:
      respond_error(nullptr, error_code::parse_error, "Parse error");
      break;
    case Incoming::Kind::Unreadable:
      report_unreadable(message);
      break;
    case Incoming::Kind::Response:
    case Incoming::Kind::End:
      break;
  }
}

void LspServer::handle_request(Incoming& message) {
  const ServerState state = connection_->state;
  const bool initialize = message.method == "initialize";
  if (state == ServerState::Uninitialized && !initialize) {
    return respond_error(message.id, error_code::server_not_initialized, "Server not initialized");
  }
  if ((state == ServerState::Initialized && initialize) || state == ServerState::ShutDown) {
    return respond_error(message.id, error_code::invalid_request, "Invalid request");
  }
  if (message.cancelled) {
    return respond_error(message.id, error_code::request_cancelled, "Request cancelled");
  }
  const auto route = requests_.find(message.method);
  if (route == requests_.end()) {
    return respond_error(message.id, error_code::method_not_found, "Method not found");
  }
  if (route->second.params == Params::Required && !message.params) {
    return respond_error(message.id, error_code::invalid_params, "Missing params field");
  }

  Answer result;
  try {
    result = route->second.handler(message.params ? std::move(*message.params) : nlohmann::json());
  } catch (const InvalidParams&) {
    return respond_error(message.id, error_code::invalid_params, "Invalid params");
  } catch (const std::exception& failure) {
    // Whatever went wrong, it stays with this request: every other document keeps being served.
    return respond_error(message.id, error_code::internal_error, "Internal error", failure.what());
  }
  respond(message.id, std::move(result));
  if (initialize) connection_->state = ServerState::Initialized;
  if (message.method == "shutdown") connection_->state = ServerState::ShutDown;
}

void LspServer::handle_notification(Incoming& message) {
  if (message.method == "exit") {
    exit_ = true;
    return;
  }
  if (connection_->state != ServerState::Initialized) return;
  const auto handler = notifications_.find(message.method);
  if (handler == notifications_.end() || !message.params) return;
  try {
    handler->second(std::move(*message.params));
  } catch (const std::exception&) {
    // Parameters that do not decode, or a failure of the handler: a notification has no answer to
    // carry the error. Document analyses report their own failures to the user.
  }
}

void LspServer::report_unreadable(const Incoming& message) {
  client().send_notification(
      "window/showMessage",
      {{"type", 1},
       {"message", "vorn-lsp could not read a message of " + std::to_string(message.size) +
                       " bytes: out of memory"}});
  if (!message.id.is_null()) respond_error(message.id, error_code::internal_error, "Internal error");
}

void LspServer::respond(const nlohmann::json& id, Answer result) {
  if (auto* tree = std::get_if<nlohmann::json>(&result)) {
    connection_->send(nlohmann::json{{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(*tree)}});
    return;
  }
  // The members in the order the tree above sorts them.
  std::string message = "{\"id\":" + encode_message(id) + R"(,"jsonrpc":"2.0","result":)";
  message += std::get<EncodedJson>(result).text;
  message += '}';
  connection_->send_text(message);
}

void LspServer::respond_error(const nlohmann::json& id, int code, std::string_view message,
                              std::optional<std::string_view> data) {
  nlohmann::json error{{"code", code}, {"message", message}};
  if (data) error["data"] = *data;
  connection_->send(nlohmann::json{{"jsonrpc", "2.0"}, {"id", id}, {"error", std::move(error)}});
}

}  // namespace vorn
