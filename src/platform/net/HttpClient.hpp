#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace peelora {

struct HttpRequest {
  std::string method = "GET";
  std::string url;
  std::vector<std::string> headers;  // "Name: value"
  std::string body;
  long connectTimeoutMs = 5000;
  long totalTimeoutMs = 20000;
  // A reply body longer than this ends the transfer with tooLarge set.
  size_t maxResponseBytes = 16 * 1024 * 1024;
  // Only http and https, in the request and in redirects.
  bool followRedirects = false;
};

struct HttpResponse {
  // True when no HTTP reply came back (refused, time-out, DNS, reset, too large).
  bool transportError = false;
  bool timedOut = false;
  bool tooLarge = false;
  std::string error;  // the transport's text when transportError
  long status = 0;    // HTTP status when a reply came back
  std::string body;
  std::string contentType;
};

// libcurl on one worker thread (curl multi): send() returns at once and the callback runs later
// on that thread, exactly once, also when the client is stopped first (then as a transport error).
// Callbacks must not block: every request of the process waits behind them.
class HttpClient {
 public:
  HttpClient();
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  void send(HttpRequest request, std::function<void(const HttpResponse&)> onDone);
  // Runs a task on the network thread (for completions that need no transfer); after stop(),
  // on the calling thread.
  void post(std::function<void()> task);
  // Fails what is still pending and joins the worker; later sends fail at once.
  void stop();

  // Runs one request on the calling thread (used at exit, when waiting is fine).
  static HttpResponse perform(const HttpRequest& request);

  // True once stop() was called.
  bool stopped();

  // One client for the whole process, started on first use, and started anew on the first use
  // after it was stopped (the services are installed again in the same process).
  static std::shared_ptr<HttpClient> shared();

 private:
  struct Job;
  void run();

  std::mutex mutex_;
  std::deque<std::unique_ptr<Job>> incoming_;
  std::deque<std::function<void()>> tasks_;
  bool stopping_ = false;
  void* multi_ = nullptr;
  std::thread worker_;
};

}  // namespace peelora
