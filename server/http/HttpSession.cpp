/*
 * Serves one client connection, request after request, as a chain of asynchronous steps on the
 * connection's executor. Reading goes from awaitRequest through onFirstBytes, readSome, onRead and
 * onHeader to handle, which calls the handler; the answer leaves through send, which then starts
 * over or ends in lingerClose. Pending reads, writes and queued calls hold a shared pointer, so
 * the session lives until the last of them is gone and its destructor takes it off the tracker.
 * The steps share state_ and deadline_ without a lock, which is why calls from other threads are
 * first moved to the executor.
 */
#include "server/http/HttpSession.hpp"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <algorithm>
#include <nlohmann/json.hpp>

#include "server/ServerLog.hpp"
#include "server/http/HttpResponseHead.hpp"

namespace peelora::server {

namespace beast = boost::beast;
namespace http = beast::http;
namespace asio = boost::asio;

namespace {

// Gives {"error":{"status":...,"message":...}}, with the keys in that order.
std::string errorBody(const std::string& status, const std::string& message) {
  nlohmann::ordered_json error;
  error["status"] = status;
  error["message"] = message;
  return nlohmann::ordered_json{{"error", error}}.dump();
}

}  // namespace

HttpSession::HttpSession(asio::ip::tcp::socket socket, const HttpServerSettings& settings, const HttpHandler& handler,
                         HttpSessionTracker& tracker)
    : stream_(std::move(socket)),
      timer_(stream_.get_executor()),
      // Bounded, so a chunk size line, its extensions or the trailer part can never grow past it.
      buffer_(settings.headerLimit + settings.framingLimit),
      settings_(settings),
      handler_(handler),
      tracker_(tracker) {
  // The client may have gone already: the address then stays empty instead of the constructor
  // throwing.
  beast::error_code noPeer;
  auto peer = stream_.remote_endpoint(noPeer);
  if (!noPeer) peerAddress_ = peer.address().to_string();
}

HttpSession::~HttpSession() { tracker_.remove(this); }

// Needs a shared pointer to own the session already, so it cannot be part of the constructor.
void HttpSession::run() {
  tracker_.add(this, weak_from_this(), idle_);
  asio::dispatch(stream_.get_executor(), [self = shared_from_this()] {
    self->contained([&] { self->awaitRequest(); });
  });
}

// A session busy with a request only notes the flag: send then drops keep-alive, and awaitRequest
// closes instead of waiting again.
void HttpSession::stopWhenIdle() {
  asio::post(stream_.get_executor(), [self = shared_from_this()] {
    self->stopping_ = true;
    if (self->state_ == State::IDLE) self->close();
  });
}

void HttpSession::closeIfIdle() {
  asio::post(stream_.get_executor(), [self = shared_from_this()] {
    // Checked again on the connection's thread, since a request may have begun after the caller
    // picked this session as idle.
    if (self->state_ == State::IDLE) self->close();
  });
}

// Runs a step so that an exception costs only this connection and does not reach the thread's
// event loop.
template <class Step>
void HttpSession::contained(Step&& step) {
  try {
    step();
  } catch (const std::exception& error) {
    ServerLog::error(std::string("connection closed after a fault: ") + error.what());
    close();
  } catch (...) {
    ServerLog::error("connection closed after a fault");
    close();
  }
}

void HttpSession::awaitRequest() {
  if (stopping_) return close();
  state_ = State::IDLE;
  parser_.emplace();
  parser_->header_limit(static_cast<std::uint32_t>(settings_.headerLimit));
  parser_->body_limit(settings_.bodyLimit);
  consumed_ = 0;
  headerBytes_ = 0;
  if (buffer_.size() > 0) return onFirstBytes({}, 0);  // the client sent it along with the last one
  // Only the wait for the first byte runs on the idle time-out; the request's own time starts then.
  idle_.markIdle();
  expireAfter(settings_.idleTimeout);
  // prepare must not ask for more than the bounded buffer can hold, hence the smaller of the two
  // sizes.
  stream_.async_read_some(buffer_.prepare(std::min<std::size_t>(4096, buffer_.max_size())),
                          [self = shared_from_this()](beast::error_code error, std::size_t bytes) {
                            self->contained([&] { self->onFirstBytes(error, bytes); });
                          });
}

void HttpSession::onFirstBytes(beast::error_code error, std::size_t bytes) {
  buffer_.commit(bytes);
  idle_.markBusy();
  // The session may have been closed while this completion was already queued.
  if (error || state_ == State::CLOSED) return close();
  state_ = State::READING;
  expireAfter(settings_.readTimeout);
  readSome();
}

void HttpSession::readSome() {
  http::async_read_some(stream_, buffer_, *parser_,
                        [self = shared_from_this()](beast::error_code error, std::size_t bytes) {
                          self->contained([&] { self->onRead(error, bytes); });
                        });
}

void HttpSession::onRead(beast::error_code error, std::size_t bytes) {
  consumed_ += bytes;
  // The client has gone or the connection is closing, so there is nobody to answer.
  if (error == http::error::end_of_stream ||
      error == asio::error::operation_aborted || error == asio::error::connection_reset || state_ == State::CLOSED) {
    return close();
  }
  // Made only when refused: this runs for every read of every request.
  auto framingTooLarge = [this] {
    return "chunk sizes, extensions and trailers larger than " + std::to_string(settings_.framingLimit) + " bytes";
  };
  // The buffer has room for header and framing together; running full before the header is
  // complete is the header's fault, afterwards the framing's.
  if (error == http::error::header_limit || (error == http::error::buffer_overflow && !parser_->is_header_done())) {
    return refuse(431, "request line and headers larger than " + std::to_string(settings_.headerLimit) + " bytes");
  }
  if (error == http::error::body_limit) {
    return refuse(413, "request body larger than " + std::to_string(settings_.bodyLimit) + " bytes");
  }
  if (error == http::error::buffer_overflow) return refuse(400, framingTooLarge());
  if (error) return refuse(400, "malformed HTTP request");
  // The first successful read ends with the header, so the bytes consumed so far are the header's
  // size.
  if (headerBytes_ == 0) {
    headerBytes_ = consumed_;
    return onHeader();
  }
  // What is neither header nor body is framing: 1,300 bytes consumed with a header of 200 and
  // 1,000 body bytes make 100.
  if (consumed_ - headerBytes_ - parser_->get().body().size() > settings_.framingLimit) {
    return refuse(400, framingTooLarge());
  }
  if (parser_->is_done()) return handle();
  readSome();
}

void HttpSession::onHeader() {
  // A declared length is refused before any of the body is asked for; a chunked body has none and
  // meets the limit in onRead.
  auto length = parser_->content_length();
  if (length && *length > settings_.bodyLimit) {
    return refuse(413, "request body larger than " + std::to_string(settings_.bodyLimit) + " bytes");
  }
  if (parser_->is_done()) return handle();
  auto expect = parser_->get().find(http::field::expect);
  if (expect != parser_->get().end() && beast::iequals(expect->value(), "100-continue")) {
    // The client waits for this before it sends the body.
    static const std::string CONTINUE = "HTTP/1.1 100 Continue\r\n\r\n";
    asio::async_write(stream_, asio::buffer(CONTINUE), [self = shared_from_this()](beast::error_code error, std::size_t) {
      self->contained([&] {
        if (error) return self->close();
        self->readSome();
      });
    });
    return;
  }
  readSome();
}

void HttpSession::handle() {
  state_ = State::HANDLING;
  // The handler's time is not limited here; send sets a deadline again.
  deadline_ = NEVER;
  http::request<http::string_body> message = parser_->release();
  bool keepAlive = message.keep_alive();
  bool head = message.method() == http::verb::head;
  HttpRequest request;
  request.method = std::string(message.method_string());
  request.target = std::string(message.target());
  request.body = std::move(message.body());
  if (auto found = message.find(http::field::if_none_match); found != message.end()) {
    request.ifNoneMatch = std::string(found->value());
  }
  if (auto found = message.find(http::field::accept_encoding); found != message.end()) {
    request.acceptEncoding = std::string(found->value());
  }
  if (auto found = message.find(http::field::cookie); found != message.end()) {
    request.cookie = std::string(found->value());
  }
  if (auto found = message.find("X-CSRF-Token"); found != message.end()) {
    request.csrfToken = std::string(found->value());
  }
  request.peerAddress = peerAddress_;
  request.onConnection = [self = shared_from_this()](std::function<void()> work) {
    asio::dispatch(self->stream_.get_executor(), [self, work = std::move(work)] { self->contained(work); });
  };
  // The guard keeps the threads running until the answer, which may come from a worker thread, is written.
  auto respond = [self = shared_from_this(), keepAlive, head,
                  guard = asio::make_work_guard(stream_.get_executor())](HttpResponse&& response) mutable {
    response.omitBody = response.omitBody || head;
    // Runs at once when the answer comes on the connection's own thread (a read answered inline).
    asio::dispatch(self->stream_.get_executor(), [self, keepAlive, response = std::move(response)]() mutable {
      self->contained([&] { self->send(std::move(response), keepAlive); });
    });
    // Given up only after the send is handed to the executor, so the context does not run out of
    // work in between.
    guard.reset();
  };
  try {
    handler_(std::move(request), std::move(respond));
  } catch (const std::exception&) {
    // The handler answers its own failures; this only keeps a fault from ending the process.
    HttpResponse response;
    response.status = 500;
    response.body = errorBody("INTERNAL", "internal error");
    send(std::move(response), false);
  }
}

// Ends the connection after the answer, because the unread rest of the request would otherwise be
// parsed as the next one.
void HttpSession::refuse(int status, const std::string& message) {
  HttpResponse response;
  response.status = status;
  response.body = errorBody("INVALID_ARGUMENT", message);
  send(std::move(response), false);
}

void HttpSession::send(HttpResponse&& response, bool keepAlive) {
  if (state_ == State::CLOSED) return;
  state_ = State::WRITING;
  keepAlive = keepAlive && !stopping_;
  // Kept in members because the asynchronous write only refers to the head and body, which must
  // stay in place until it completes.
  response_ = std::move(response);
  head_.clear();
  HttpResponseHead::write(response_, keepAlive, head_);
  // Parts that are not set stay empty buffers and add nothing to the write.
  std::array<asio::const_buffer, 4> buffers{asio::buffer(head_)};
  if (!response_.omitBody) {
    buffers[1] = asio::buffer(response_.body);
    if (response_.sharedBody) buffers[2] = asio::buffer(*response_.sharedBody);
    buffers[3] = asio::buffer(response_.bodyEnd);
  }
  expireAfter(settings_.readTimeout);
  asio::async_write(stream_, buffers, [self = shared_from_this(), keepAlive](beast::error_code error, std::size_t) {
    self->contained([&] {
      if (error) return self->close();
      if (!keepAlive) return self->lingerClose();
      // Lets go of the bodies, the shared one included, before the connection goes idle.
      self->response_ = HttpResponse{};
      self->awaitRequest();
    });
  });
}

void HttpSession::expireAfter(std::chrono::steady_clock::duration timeout) {
  auto now = std::chrono::steady_clock::now();
  deadline_ = now + timeout;
  // A timer due before the deadline is left alone, and onTimer sets it again for the rest. With
  // time-outs of 30 and 10 seconds, a wait begun at 0 arms it for 10; a first byte at 5 moves the
  // deadline to 15 without touching the timer, which fires at 10 and is set for 15.
  if (armedFor_ > deadline_) armTimer(std::min(deadline_, now + shortestTimeout()));
}

std::chrono::steady_clock::duration HttpSession::shortestTimeout() const {
  return std::min<std::chrono::steady_clock::duration>(settings_.idleTimeout, settings_.readTimeout);
}

void HttpSession::armTimer(std::chrono::steady_clock::time_point at) {
  armedFor_ = at;
  timer_.expires_at(at);
  // Weak: a connection that is done goes away with its timer still set.
  timer_.async_wait([weak = weak_from_this()](beast::error_code error) {
    if (error) return;  // set again, or the connection closed
    if (auto self = weak.lock()) self->contained([&] { self->onTimer(); });
  });
}

void HttpSession::onTimer() {
  // Marks the timer as not running, so that the next expireAfter arms it.
  armedFor_ = NEVER;
  if (state_ == State::CLOSED || deadline_ == NEVER) return;  // a request being handled: its answer sets it again
  auto now = std::chrono::steady_clock::now();
  if (now >= deadline_) return close();
  armTimer(std::min(deadline_, now + shortestTimeout()));
}

// Closing with unread input can make TCP reset the connection and lose the answer on its way, so
// only the sending side is shut and input is discarded for up to 2 seconds.
void HttpSession::lingerClose() {
  beast::error_code ignored;
  stream_.shutdown(asio::ip::tcp::socket::shutdown_send, ignored);
  expireAfter(std::chrono::seconds(2));
  drainSome();
}

// Does not renew the deadline, so a client that keeps sending cannot prolong the wait.
void HttpSession::drainSome() {
  stream_.async_read_some(asio::buffer(drain_), [self = shared_from_this()](beast::error_code error, std::size_t) {
    if (error) return self->close();
    self->drainSome();
  });
}

// May be called repeatedly: operations cancelled here complete with an error and call it again,
// which then does nothing.
void HttpSession::close() {
  if (state_ == State::CLOSED) return;
  state_ = State::CLOSED;
  beast::error_code ignored;
  stream_.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
  stream_.close(ignored);
  timer_.cancel();
}

}  // namespace peelora::server
