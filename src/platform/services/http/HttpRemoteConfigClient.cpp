/*
 * Fetches configuration values over HTTP into a RemoteConfigCache and stores that cache in a file.
 * A fetch records its outcome in the cache, and activate() is a separate step that also writes the
 * file when something changed. The cache, clock and path live in a shared State, because a reply
 * can arrive after the client is destroyed.
 */
#include "platform/services/http/HttpRemoteConfigClient.hpp"

#include <chrono>

#include <nlohmann/json.hpp>

#include "engine/Log.hpp"
#include "platform/services/DataFile.hpp"

namespace peelora {

HttpRemoteConfigClient::HttpRemoteConfigClient(std::shared_ptr<HttpClient> http, std::shared_ptr<BackendAddress> backend,
                                               std::string storagePath, std::function<int64_t()> nowUnixSeconds)
    : http_(http ? std::move(http) : HttpClient::shared()), backend_(backend ? std::move(backend) : std::make_shared<BackendAddress>()),
      state_(std::make_shared<State>()) {
  state_->storagePath = std::move(storagePath);
  state_->now = std::move(nowUnixSeconds);
  if (!state_->now) {
    // Wall-clock time is used because the fetch time is stored and compared again after a restart.
    state_->now = [] {
      return static_cast<int64_t>(
          std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count());
    };
  }
  if (!state_->storagePath.empty()) {
    // A file that yields no text is passed over silently; only text that cannot be parsed is
    // logged.
    if (auto text = DataFile::read(state_->storagePath); text && !state_->cache.fromJson(*text)) {
      Log::error("Stored remote configuration is damaged; using the defaults");
    }
  }
}

void HttpRemoteConfigClient::setDefaults(const std::map<std::string, RemoteConfigValue>& defaults) {
  state_->cache.setDefaults(defaults);
}

void HttpRemoteConfigClient::fetch(std::chrono::seconds cacheExpiration, std::function<void(bool)> onComplete) {
  // Values that are still fresh count as success without a request. The callback goes through
  // http_->post, so it is not called directly from inside fetch().
  if (!state_->cache.isStale(state_->now(), cacheExpiration.count())) {
    http_->post([onComplete = std::move(onComplete)] {
      if (onComplete) {
        onComplete(true);
      }
    });
    return;
  }
  const std::string base = backend_->get();
  if (base.empty()) {
    state_->cache.fetchFailed(FetchFailureReason::Error, "No backend is running");
    http_->post([onComplete = std::move(onComplete)] {
      if (onComplete) {
        onComplete(false);
      }
    });
    return;
  }
  HttpRequest request;
  request.url = base + "/config";
  request.headers = {"Accept: application/json"};
  request.maxResponseBytes = 1024 * 1024;
  // The lambda captures state_ and not this, which may be gone by the time the reply comes.
  http_->send(std::move(request), [state = state_, onComplete = std::move(onComplete)](const HttpResponse& response) {
    RemoteConfigCache& cache = state->cache;
    std::map<std::string, std::string> values;
    bool ok = false;
    if (response.transportError) {
      cache.fetchFailed(FetchFailureReason::Error, response.error);
    } else if (response.status == 429) {
      cache.fetchFailed(FetchFailureReason::Throttled, "HTTP 429");
    } else if (response.status != 200) {
      cache.fetchFailed(FetchFailureReason::Error, "HTTP " + std::to_string(response.status));
    } else if (!parseValues(response.body, values)) {
      cache.fetchFailed(FetchFailureReason::Invalid, "The configuration reply is not an object of values");
    } else {
      cache.fetchSucceeded(std::move(values), state->now());
      // The new values are written before onComplete runs, and they are stored even if nobody
      // activates them in this run.
      state->persist();
      ok = true;
    }
    if (onComplete) {
      onComplete(ok);
    }
  });
}

bool HttpRemoteConfigClient::activate() {
  const bool changed = state_->cache.activate();
  if (changed) {
    state_->persist();
  }
  return changed;
}

RemoteConfigValue HttpRemoteConfigClient::getValue(const std::string& key) const { return state_->cache.getValue(key); }

RemoteConfigInfo HttpRemoteConfigClient::info() const { return state_->cache.info(); }

// Numbers and booleans are kept as their JSON text, so 3 becomes "3" and true becomes "true". One
// null, array or nested object rejects the whole reply. The map may then be partly filled, so
// callers must use it only when the result is true.
bool HttpRemoteConfigClient::parseValues(const std::string& body, std::map<std::string, std::string>& values) {
  // With exceptions turned off, malformed text gives a discarded value, which fails the
  // is_object() test below.
  const nlohmann::json reply = nlohmann::json::parse(body, nullptr, false);
  if (!reply.is_object() || !reply.contains("values") || !reply["values"].is_object()) {
    return false;
  }
  for (const auto& [key, value] : reply["values"].items()) {
    if (value.is_string()) {
      values[key] = value.get<std::string>();
    } else if (value.is_number() || value.is_boolean()) {
      values[key] = value.dump();
    } else {
      return false;
    }
  }
  return true;
}

void HttpRemoteConfigClient::State::persist() {
  if (storagePath.empty()) {
    return;
  }
  // The lock covers both toJson() and the write, so a fetch and an activate() finishing together
  // cannot leave the older snapshot on disk.
  std::lock_guard lock(persistMutex);
  if (!DataFile::write(storagePath, cache.toJson())) {
    Log::error("Cannot store the remote configuration in " + storagePath);
  }
}

}  // namespace peelora
