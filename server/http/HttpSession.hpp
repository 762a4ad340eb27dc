#pragma once

#include <utility>  // before Asio: Boost 1.74's Asio uses std::exchange without including it

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <array>
#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "server/http/HttpMessage.hpp"
#include "server/http/HttpServerSettings.hpp"
#include "server/http/HttpSessionTracker.hpp"

namespace peelora::server {

// One client connection: reads requests one after another (keep-alive), hands each to the
// handler and writes its answer. All of its work runs on the one thread of its io_context, and
// a failure in it closes this connection only.
class HttpSession : public std::enable_shared_from_this<HttpSession> {
 public:
  HttpSession(boost::asio::ip::tcp::socket socket, const HttpServerSettings& settings, const HttpHandler& handler,
              HttpSessionTracker& tracker);
  ~HttpSession();

  void run();
  // From any thread: closes the connection now if it waits for a request, else after the answer.
  void stopWhenIdle();
  // From any thread: closes the connection if it still waits for a request (the cap needs room).
  void closeIfIdle();

 private:
  enum class State { IDLE, READING, HANDLING, WRITING, CLOSED };

  // Runs one step of the connection; an exception from it is logged and closes the connection.
  template <class Step>
  void contained(Step&& step);
  void awaitRequest();
  void onFirstBytes(boost::beast::error_code error, std::size_t bytes);
  void readSome();
  void onRead(boost::beast::error_code error, std::size_t bytes);
  void onHeader();
  void handle();
  void refuse(int status, const std::string& message);
  void send(HttpResponse&& response, bool keepAlive);
  void close();
  // Stops sending, reads and drops what the client still sends, then closes; so a client that is
  // still writing a refused body gets to read the answer instead of a reset.
  void lingerClose();
  // The time-out of the connection's current wait: when it passes, the connection is closed.
  // Each step only notes its deadline; the one timer is set again only when it would fire too
  // late for it, and otherwise, when it fires early, for what is left. So a request costs no
  // timer operations, where a timer set and cancelled around every read and write (and its
  // cancelled wait run as a handler) cost about a twentieth of a request's processor time.
  void expireAfter(std::chrono::steady_clock::duration timeout);
  std::chrono::steady_clock::duration shortestTimeout() const;
  void armTimer(std::chrono::steady_clock::time_point at);
  void onTimer();
  void drainSome();

  static constexpr std::chrono::steady_clock::time_point NEVER = std::chrono::steady_clock::time_point::max();
  boost::asio::ip::tcp::socket stream_;
  boost::asio::steady_timer timer_;
  std::chrono::steady_clock::time_point deadline_ = NEVER;  // NEVER while a request is handled
  std::chrono::steady_clock::time_point armedFor_ = NEVER;  // NEVER while the timer is not set
  boost::beast::flat_buffer buffer_;
  std::optional<boost::beast::http::request_parser<boost::beast::http::string_body>> parser_;
  HttpResponse response_;  // the answer being written, and its head
  std::string head_;
  std::array<char, 4096> drain_{};
  const HttpServerSettings& settings_;
  const HttpHandler& handler_;
  HttpSessionTracker& tracker_;
  HttpSessionTracker::IdleSince idle_;
  std::string peerAddress_;  // the client's IP address, read once per connection
  State state_ = State::IDLE;
  bool stopping_ = false;
  // Bytes of the current request the parser took, and how many of them the header was.
  std::size_t consumed_ = 0;
  std::size_t headerBytes_ = 0;
};

}  // namespace peelora::server
