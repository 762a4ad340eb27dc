#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/services/AnalyticsClient.hpp"
#include "platform/services/http/UploadQueue.hpp"

namespace peelora {

// The real analytics client: events are batched to POST {baseUrl}/analytics as
// {"events": [{"name", "parameters", "time" (Unix ms), "userId", "userProperties"}]}, flushed on an
// interval and at exit, and kept in "<data folder>/analytics-queue.jsonl" while the backend cannot
// be reached (at most 1000 wait; the oldest go first). An event with an empty name or a name or
// parameters too large for the backend is logged as an error and not recorded.
class HttpAnalyticsClient : public AnalyticsClient {
 public:
  static constexpr size_t MAX_NAME_BYTES = 100;
  static constexpr size_t MAX_PARAMETERS_BYTES = 4096;

  HttpAnalyticsClient(std::shared_ptr<HttpClient> http, std::shared_ptr<BackendAddress> backend, const std::string& queueFile,
                      std::chrono::milliseconds interval = std::chrono::seconds(30));
  ~HttpAnalyticsClient() override;

  void logEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters = {}) override;
  void setUserId(const std::string& userId) override;
  void setUserProperty(const std::string& name, const std::string& value) override;
  void setAnalyticsCollectionEnabled(bool enabled) override;
  bool isAnalyticsCollectionEnabled() const override;
  void flush() override;
  // Sends what waits, on the calling thread, for at most the budget; then stops the timer.
  void shutdown(std::chrono::milliseconds budget = std::chrono::seconds(2));

  size_t waiting() const { return queue_->size(); }

 private:
  mutable std::mutex mutex_;
  std::string userId_;
  std::map<std::string, std::string> properties_;
  bool enabled_ = true;
  std::shared_ptr<UploadQueue> queue_;
};

}  // namespace peelora
