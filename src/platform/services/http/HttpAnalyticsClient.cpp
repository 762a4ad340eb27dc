/*
 * Turns each analytics call into one JSON event and hands it to an UploadQueue, which stores,
 * batches and sends it to the /analytics route. The user id, user properties and enabled flag sit
 * behind mutex_ and are copied into an event when it is logged, so later changes affect later
 * events only. The queue has its own lock and is called after mutex_ is released.
 */
#include "platform/services/http/HttpAnalyticsClient.hpp"

#include <chrono>

#include "engine/Log.hpp"

namespace peelora {

namespace {

int64_t nowMillis() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

nlohmann::json parameterValue(const AnalyticsParameter::Value& value) {
  return std::visit([](const auto& v) { return nlohmann::json(v); }, value);
}

}  // namespace

HttpAnalyticsClient::HttpAnalyticsClient(std::shared_ptr<HttpClient> http, std::shared_ptr<BackendAddress> backend,
                                         const std::string& queueFile, std::chrono::milliseconds interval) {
  UploadQueue::Options options;
  options.address = std::move(backend);
  options.route = "/analytics";
  options.listKey = "events";
  options.filePath = queueFile;
  options.maxItems = 1000;
  options.batchSize = 200;
  options.interval = interval;
  queue_ = UploadQueue::create(std::move(http), std::move(options));
}

HttpAnalyticsClient::~HttpAnalyticsClient() { queue_->stop(); }

void HttpAnalyticsClient::logEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters) {
  nlohmann::json event;
  {
    // Checking the flag first means an event logged while collection is off is dropped silently,
    // even if its name is bad.
    std::lock_guard lock(mutex_);
    if (!enabled_) {
      return;
    }
    event["userId"] = userId_;
    event["userProperties"] = properties_;
  }
  if (name.empty() || name.size() > MAX_NAME_BYTES) {
    Log::error("Analytics event not recorded: bad name \"" + name.substr(0, MAX_NAME_BYTES) + "\"");
    return;
  }
  nlohmann::json params = nlohmann::json::object();
  for (const AnalyticsParameter& p : parameters) {
    // When two parameters share a name, the later one wins.
    params[p.name] = parameterValue(p.value);
  }
  // The limit applies to the serialised bytes, braces and quotes included. The replace handler
  // keeps invalid UTF-8 from throwing here.
  if (params.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).size() > MAX_PARAMETERS_BYTES) {
    Log::error("Analytics event not recorded: parameters of \"" + name + "\" are too large");
    return;
  }
  event["name"] = name;
  event["parameters"] = std::move(params);
  event["time"] = nowMillis();
  queue_->add(std::move(event));
}

void HttpAnalyticsClient::setUserId(const std::string& userId) {
  std::lock_guard lock(mutex_);
  userId_ = userId;
}

void HttpAnalyticsClient::setUserProperty(const std::string& name, const std::string& value) {
  std::lock_guard lock(mutex_);
  properties_[name] = value;
}

void HttpAnalyticsClient::setAnalyticsCollectionEnabled(bool enabled) {
  {
    std::lock_guard lock(mutex_);
    enabled_ = enabled;
  }
  // Events already queued are kept while collection is off and can go out once it is on again.
  queue_->setPaused(!enabled);
}

bool HttpAnalyticsClient::isAnalyticsCollectionEnabled() const {
  std::lock_guard lock(mutex_);
  return enabled_;
}

void HttpAnalyticsClient::flush() { queue_->flush(); }

void HttpAnalyticsClient::shutdown(std::chrono::milliseconds budget) {
  queue_->stop();
  queue_->flushNow(budget);
}

}  // namespace peelora
