#pragma once

#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace peelora::server::testing {

struct TestResponse {
  int status = 0;
  std::string body;
  std::map<std::string, std::string> headers;  // names in lower case
  nlohmann::json json() const { return nlohmann::json::parse(body); }
  std::string header(const std::string& name) const {
    auto found = headers.find(name);
    return found == headers.end() ? std::string() : found->second;
  }
};

// A plain HTTP/1.1 client over one kept-alive loopback connection, reopened when the server closed it.
class TestHttpClient {
 public:
  explicit TestHttpClient(unsigned short port);
  ~TestHttpClient();

  TestResponse request(const std::string& method, const std::string& target, const std::string& body = "",
                       const std::vector<std::pair<std::string, std::string>>& headers = {});
  // POST /us-east4/{function} with {"data": data}.
  TestResponse call(const std::string& function, const nlohmann::json& data);
  // The "result" of a call that must succeed.
  nlohmann::json result(const std::string& function, const nlohmann::json& data);
  // Writes raw bytes on a new connection and reads the first answer.
  static TestResponse raw(unsigned short port, const std::string& bytes);
  // Writes raw bytes on a new connection and reads that many answers, one after another.
  static std::vector<TestResponse> rawAnswers(unsigned short port, const std::string& bytes, int count);
  // How many connections this client has opened so far.
  int connectionsOpened() const { return connections_; }

 private:
  class Connection;
  unsigned short port_;
  std::unique_ptr<Connection> connection_;
  int connections_ = 0;
};

}  // namespace peelora::server::testing
