/*
 * Holds remote config in three layers: defaults, fetched values and active values. A fetch only
 * stores its values; activate() makes them the ones getValue() reads, so settings change at a
 * moment the caller picks. toJson() and fromJson() carry the fetched and active layers, the fetch
 * time and the activation flag across runs, while defaults must be set again. Each public method
 * takes the same mutex itself, so none may call another while holding it.
 */
#include "platform/services/RemoteConfigCache.hpp"

#include <nlohmann/json.hpp>

namespace peelora {

void RemoteConfigCache::setDefaults(const std::map<std::string, RemoteConfigValue>& defaults) {
  std::lock_guard lock(mutex_);
  defaults_.clear();
  for (const auto& [key, value] : defaults) {
    defaults_[key] = value.withSource(RemoteConfigValue::Source::Default);
  }
}

// An active value wins over a default; a key in neither layer gives a default-constructed value.
RemoteConfigValue RemoteConfigCache::getValue(const std::string& key) const {
  std::lock_guard lock(mutex_);
  if (auto found = active_.find(key); found != active_.end()) {
    return RemoteConfigValue(found->second).withSource(RemoteConfigValue::Source::Remote);
  }
  if (auto found = defaults_.find(key); found != defaults_.end()) {
    return found->second;
  }
  return RemoteConfigValue();
}

RemoteConfigInfo RemoteConfigCache::info() const {
  std::lock_guard lock(mutex_);
  return info_;
}

bool RemoteConfigCache::isStale(int64_t nowUnixSeconds, int64_t maxAgeSeconds) const {
  std::lock_guard lock(mutex_);
  // Zero stands for "never fetched".
  if (info_.fetchTimeUnixSeconds == 0) {
    return true;
  }
  // A clock set back is treated as stale rather than trusting a fetch time from the future.
  const int64_t age = nowUnixSeconds - info_.fetchTimeUnixSeconds;
  // With a maximum age of 3600, an age of 3599 is fresh, while 3600 and -5 are both stale.
  return age < 0 || age >= maxAgeSeconds;
}

void RemoteConfigCache::fetchSucceeded(std::map<std::string, std::string> values, int64_t nowUnixSeconds) {
  std::lock_guard lock(mutex_);
  fetched_ = std::move(values);
  fetchedActivated_ = false;
  info_.lastFetchStatus = LastFetchStatus::Success;
  info_.lastFetchFailureReason = FetchFailureReason::None;
  info_.failureMessage.clear();
  info_.fetchTimeUnixSeconds = nowUnixSeconds;
}

// The fetched values and the fetch time stay, so staleness is still counted from the last success.
void RemoteConfigCache::fetchFailed(FetchFailureReason reason, std::string message) {
  std::lock_guard lock(mutex_);
  info_.lastFetchStatus = LastFetchStatus::Failure;
  info_.lastFetchFailureReason = reason;
  info_.failureMessage = std::move(message);
}

bool RemoteConfigCache::activate() {
  std::lock_guard lock(mutex_);
  if (fetchedActivated_) {
    return false;
  }
  // Replaces the whole active map, so a key dropped from the latest fetch falls back to its
  // default. It is a copy because toJson() still saves the fetched layer. A second call without a
  // new fetch returns false.
  active_ = fetched_;
  fetchedActivated_ = true;
  return true;
}

std::string RemoteConfigCache::toJson() const {
  std::lock_guard lock(mutex_);
  nlohmann::json j;
  j["fetched"] = fetched_;
  j["active"] = active_;
  j["fetchTime"] = info_.fetchTimeUnixSeconds;
  j["activated"] = fetchedActivated_;
  return j.dump();
}

bool RemoteConfigCache::fromJson(const std::string& text) {
  // With exceptions turned off here, bad text yields a discarded value, which is not an object and
  // is refused below.
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (!j.is_object()) {
    return false;
  }
  try {
    // Everything is read into locals before the lock is taken, so a missing key or wrong type
    // leaves the cache unchanged.
    auto fetched = j.at("fetched").get<std::map<std::string, std::string>>();
    auto active = j.at("active").get<std::map<std::string, std::string>>();
    const int64_t fetchTime = j.at("fetchTime").get<int64_t>();
    // Without the flag the fetched values count as already activated, so activate() does nothing
    // until the next fetch.
    const bool activated = j.value("activated", true);
    std::lock_guard lock(mutex_);
    fetched_ = std::move(fetched);
    active_ = std::move(active);
    fetchedActivated_ = activated;
    info_.fetchTimeUnixSeconds = fetchTime;
    return true;
  } catch (const nlohmann::json::exception&) {
    return false;
  }
}

}  // namespace peelora
