#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/net/BackendAddress.hpp"
#include "platform/net/HttpClient.hpp"
#include "platform/services/RemoteConfigCache.hpp"
#include "platform/services/RemoteConfigClient.hpp"

namespace peelora {

// The real remote config client: GET {baseUrl}/config -> {"values": {"KEY": "text", ...}}.
// Fetched and active values are kept in a file (data folder), so a restart keeps the last
// activated values and honours the cache expiration of the last fetch.
class HttpRemoteConfigClient : public RemoteConfigClient {
 public:
  HttpRemoteConfigClient(std::shared_ptr<HttpClient> http, std::shared_ptr<BackendAddress> backend, std::string storagePath,
                         std::function<int64_t()> nowUnixSeconds = nullptr);

  void setDefaults(const std::map<std::string, RemoteConfigValue>& defaults) override;
  void fetch(std::chrono::seconds cacheExpiration, std::function<void(bool success)> onComplete) override;
  bool activate() override;
  RemoteConfigValue getValue(const std::string& key) const override;
  RemoteConfigInfo info() const override;

  // Reads a reply body into values; returns false for anything but an object of "values".
  static bool parseValues(const std::string& body, std::map<std::string, std::string>& values);

 private:
  // Shared with fetches in flight, which may finish after the client is gone.
  struct State {
    RemoteConfigCache cache;
    std::string storagePath;
    std::function<int64_t()> now;
    std::mutex persistMutex;
    void persist();
  };

  std::shared_ptr<HttpClient> http_;
  std::shared_ptr<BackendAddress> backend_;
  std::shared_ptr<State> state_;
};

}  // namespace peelora
