#pragma once

#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "platform/services/CrashReporter.hpp"
#include "platform/services/http/UploadQueue.hpp"

namespace peelora {

// The real crash reporter: each non-fatal report goes at once to POST {baseUrl}/crash as
// {"reports": [{"userId", "kind": "exception", "exceptionType", "message", "time" (Unix ms),
// "appVersion", "log": [lines]}]}; the latest 64 log lines go with it as context. Reports wait in
// "<data folder>/crash-queue.jsonl" while the backend cannot be reached (at most 50).
class HttpCrashReporter : public CrashReporter {
 public:
  static constexpr size_t MAX_CONTEXT_LINES = 64;
  static constexpr size_t MAX_LINE_BYTES = 200;
  static constexpr size_t MAX_MESSAGE_BYTES = 8000;
  static constexpr size_t MAX_REPORT_BYTES = 15000;

  HttpCrashReporter(std::shared_ptr<HttpClient> http, std::shared_ptr<BackendAddress> backend, const std::string& queueFile,
                    std::string appVersion, std::chrono::milliseconds retryInterval = std::chrono::seconds(60));
  ~HttpCrashReporter() override;

  void setUserId(const std::string& userId) override;
  void log(const std::string& message) override;
  void logNonFatal(const std::string& type, const std::string& message) override;
  void shutdown(std::chrono::milliseconds budget = std::chrono::seconds(2));
  void flush() { queue_->flush(); }

  size_t waiting() const { return queue_->size(); }

 private:
  mutable std::mutex mutex_;
  std::string userId_;
  std::string appVersion_;
  std::deque<std::string> lines_;
  std::shared_ptr<UploadQueue> queue_;
};

}  // namespace peelora
