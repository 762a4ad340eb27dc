#include "core/Config.hpp"

#include <chrono>
#include <map>
#include <memory>
#include <mutex>

#include "platform/services/RemoteConfigClient.hpp"

namespace peelora {

namespace {

constexpr const char* DEFAULT_SHARE_LINK = "https://store.tollbeck.com/store/apps/details?id=com.tollbeck.peelora";
constexpr std::chrono::minutes CACHE_EXPIRATION{30};

// The client the defaults were last handed to. Held weakly and compared as an object, not by
// address: a new client may be made where a freed one lay, and must get the defaults too.
std::mutex seededMutex;
std::weak_ptr<RemoteConfigClient> seededClient;

}  // namespace

const std::vector<std::pair<std::string, RemoteConfigValue>>& Config::defaults() {
  static const std::vector<std::pair<std::string, RemoteConfigValue>> DEFAULTS = {
      {propName_challenge_points_goodAnswer, RemoteConfigValue(100)},
      {propName_challenge_points_scratching, RemoteConfigValue(100)},
      {propName_freePlay_points_goodAnswer, RemoteConfigValue(10)},
      {propName_freePlay_points_scratching, RemoteConfigValue(10)},
      {propName_freePlay_nrOfPicsPerGame, RemoteConfigValue(5)},
      {propName_advertisements_on, RemoteConfigValue(false)},
      {propName_finalScore_low, RemoteConfigValue("Could be better. Let's try again")},
      {propName_finalScore_lowmid, RemoteConfigValue("You are getting better!")},
      {propName_finalScore_mid, RemoteConfigValue("Nice! You are good scratcher!")},
      {propName_finalScore_midhigh, RemoteConfigValue("Great job!")},
      {propName_finalScore_high, RemoteConfigValue("Wow! You are the best!")},
      {propName_finalScore_max, RemoteConfigValue("Vatiscope? Is it you?")},
      {propName_share_link, RemoteConfigValue(DEFAULT_SHARE_LINK)},
  };
  return DEFAULTS;
}

RemoteConfigClient& Config::client() {
  const std::shared_ptr<RemoteConfigClient> current = RemoteConfigClient::shared();
  std::lock_guard lock(seededMutex);
  if (seededClient.lock() != current) {
    std::map<std::string, RemoteConfigValue> handed;
    for (const auto& [key, value] : defaults()) {
      handed.emplace(key, value);
    }
    current->setDefaults(handed);
    seededClient = current;
  }
  // The slot keeps the client alive after this shared pointer goes, as instance() relies on too.
  return *current;
}

int32_t Config::challenge_points_goodAnswer() { return fetchInt(propName_challenge_points_goodAnswer); }
int32_t Config::challenge_points_scratching() { return fetchInt(propName_challenge_points_scratching); }
int32_t Config::freePlay_points_goodAnswer() { return fetchInt(propName_freePlay_points_goodAnswer); }
int32_t Config::freePlay_points_scratching() { return fetchInt(propName_freePlay_points_scratching); }
int32_t Config::freePlay_nrOfPicsPerGame() { return fetchInt(propName_freePlay_nrOfPicsPerGame); }
std::string Config::finalScore_low() { return fetchString(propName_finalScore_low); }
std::string Config::finalScore_lowmid() { return fetchString(propName_finalScore_lowmid); }
std::string Config::finalScore_mid() { return fetchString(propName_finalScore_mid); }
std::string Config::finalScore_midhigh() { return fetchString(propName_finalScore_midhigh); }
std::string Config::finalScore_high() { return fetchString(propName_finalScore_high); }
std::string Config::finalScore_max() { return fetchString(propName_finalScore_max); }
std::string Config::share_link() { return fetchString(propName_share_link); }
bool Config::advertisements_on() { return fetchBool(propName_advertisements_on); }

void Config::refreshRemoveValues() {
  client().fetch(CACHE_EXPIRATION, [](bool) {
    RemoteConfigClient::instance().activate();
    checkAndLogFailures();
  });
}

int32_t Config::fetchInt(const std::string& propName) {
  return static_cast<int32_t>(static_cast<uint32_t>(client().getInt64(propName)));
}

std::string Config::fetchString(const std::string& propName) { return client().getString(propName); }

bool Config::fetchBool(const std::string& propName) { return client().getBool(propName); }

// Reads what the client knows of the last fetch. A failure is deliberately not logged or acted
// on: the values activated before (or the defaults) stay in force.
void Config::checkAndLogFailures() {
  RemoteConfigInfo info = RemoteConfigClient::instance().info();
  if (info.lastFetchStatus == LastFetchStatus::Failure) {
    [[maybe_unused]] FetchFailureReason reason = info.lastFetchFailureReason;
  }
}

}  // namespace peelora
