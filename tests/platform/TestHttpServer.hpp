#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace peelora::test {

// A small HTTP/1.1 server on 127.0.0.1 with an ephemeral port for client tests. One request per
// connection; the handler decides the reply. A reply may be held back (delay) to make a client
// time out; stop() cuts such waits short.
class TestHttpServer {
 public:
  struct Request {
    std::string method;
    std::string path;
    std::string body;
  };
  struct Reply {
    int status = 200;
    std::string body;
    std::string contentType = "application/json";
    std::chrono::milliseconds delay{0};
  };
  using Handler = std::function<Reply(const Request&)>;

  explicit TestHttpServer(Handler handler);
  ~TestHttpServer();

  std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }
  int port() const { return port_; }
  std::vector<Request> requests() const;
  size_t requestCount() const;
  void stop();

  // A loopback port nothing listens on (connections to it are refused).
  static int unusedPort();

 private:
  void run();
  void serve(int client);

  Handler handler_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<Request> requests_;
  std::thread thread_;
};

}  // namespace peelora::test
