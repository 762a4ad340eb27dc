#pragma once

#include <utility>  // before Asio: Boost 1.74's Asio uses std::exchange without including it

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <array>
#include <memory>
#include <optional>

#include "server/http/HttpMessage.hpp"
#include "server/http/HttpServerSettings.hpp"
#include "server/http/HttpSessionTracker.hpp"

namespace peelora::server {

// One client connection: reads requests one after another (keep-alive), hands each to the
// handler and writes its answer. All of its work runs on the one thread of its io_context.
class HttpSession : public std::enable_shared_from_this<HttpSession> {
 public:
  HttpSession(boost::asio::ip::tcp::socket socket, const HttpServerSettings& settings, const HttpHandler& handler,
              HttpSessionTracker& tracker);
  ~HttpSession();

  void run();
  // From any thread: closes the connection now if it waits for a request, else after the answer.
  void stopWhenIdle();

 private:
  enum class State { READING_HEADER, READING_BODY, HANDLING, WRITING, CLOSED };

  void readHeader();
  void onHeader(boost::beast::error_code error);
  void onBody(boost::beast::error_code error);
  void handle();
  void refuse(int status, const std::string& message);
  void send(HttpResponse&& response, bool keepAlive);
  void close();
  // Stops sending, reads and drops what the client still sends, then closes; so a client that is
  // still writing a refused body gets to read the answer instead of a reset.
  void lingerClose();
  void drainSome();

  boost::beast::tcp_stream stream_;
  boost::beast::flat_buffer buffer_;
  std::optional<boost::beast::http::request_parser<boost::beast::http::string_body>> parser_;
  std::shared_ptr<boost::beast::http::response<boost::beast::http::string_body>> response_;
  std::array<char, 4096> drain_{};
  const HttpServerSettings& settings_;
  const HttpHandler& handler_;
  HttpSessionTracker& tracker_;
  State state_ = State::READING_HEADER;
  bool stopping_ = false;
};

}  // namespace peelora::server
