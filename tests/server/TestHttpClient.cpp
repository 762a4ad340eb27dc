#include "tests/server/TestHttpClient.hpp"

#include <utility>  // before Asio

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <stdexcept>

#include <sys/socket.h>
#include <sys/time.h>

namespace peelora::server::testing {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

// A server that never answers fails the test instead of hanging it.
void boundReads(tcp::socket& socket) {
  timeval limit{15, 0};
  setsockopt(socket.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
}

TestResponse convert(http::response<http::string_body>& message) {
  TestResponse response;
  response.status = static_cast<int>(message.result_int());
  response.body = message.body();
  for (auto& field : message) {
    std::string name(field.name_string());
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    response.headers[name] = std::string(field.value());
  }
  return response;
}

}  // namespace

class TestHttpClient::Connection {
 public:
  explicit Connection(unsigned short port) : socket_(io_) {
    socket_.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
    boundReads(socket_);
  }
  tcp::socket& socket() { return socket_; }
  beast::flat_buffer& buffer() { return buffer_; }

 private:
  asio::io_context io_;
  tcp::socket socket_;
  beast::flat_buffer buffer_;
};

TestHttpClient::TestHttpClient(unsigned short port) : port_(port) {}
TestHttpClient::~TestHttpClient() = default;

TestResponse TestHttpClient::request(const std::string& method, const std::string& target, const std::string& body,
                                     const std::vector<std::pair<std::string, std::string>>& headers) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (!connection_) {
      connection_ = std::make_unique<Connection>(port_);
      ++connections_;
    }
    http::request<http::string_body> message(http::string_to_verb(method), target, 11);
    message.set(http::field::host, "127.0.0.1");
    for (auto& [name, value] : headers) message.set(name, value);
    if (method == "POST") message.set(http::field::content_type, "application/json");
    message.body() = body;
    message.prepare_payload();
    beast::error_code error;
    http::write(connection_->socket(), message, error);
    http::response_parser<http::string_body> parser;
    parser.body_limit(64 * 1024 * 1024);
    if (method == "HEAD") parser.skip(true);
    if (!error) http::read(connection_->socket(), connection_->buffer(), parser, error);
    if (error) {
      // The server closed a kept-alive connection: try once more on a new one.
      connection_.reset();
      continue;
    }
    auto response = parser.release();
    TestResponse converted = convert(response);
    if (!response.keep_alive()) connection_.reset();
    return converted;
  }
  throw std::runtime_error("no answer to " + method + " " + target);
}

TestResponse TestHttpClient::call(const std::string& function, const nlohmann::json& data) {
  return request("POST", "/us-east4/" + function, nlohmann::json{{"data", data}}.dump());
}

nlohmann::json TestHttpClient::result(const std::string& function, const nlohmann::json& data) {
  TestResponse response = call(function, data);
  if (response.status != 200) {
    throw std::runtime_error(function + " answered " + std::to_string(response.status) + ": " + response.body);
  }
  return response.json().at("result");
}

TestResponse TestHttpClient::raw(unsigned short port, const std::string& bytes) {
  return rawAnswers(port, bytes, 1).at(0);
}

std::vector<TestResponse> TestHttpClient::rawAnswers(unsigned short port, const std::string& bytes, int count) {
  asio::io_context io;
  tcp::socket socket(io);
  socket.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
  boundReads(socket);
  beast::error_code error;
  asio::write(socket, asio::buffer(bytes), error);
  beast::flat_buffer buffer;
  std::vector<TestResponse> answers;
  for (int i = 0; i < count; ++i) {
    http::response<http::string_body> response;
    http::read(socket, buffer, response, error);
    if (error) throw std::runtime_error("no answer to raw request: " + error.message());
    answers.push_back(convert(response));
  }
  return answers;
}

}  // namespace peelora::server::testing
