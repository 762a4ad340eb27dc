#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "server/store/Store.hpp"

namespace peelora::server {

// Device id -> account id. An account, once made, never changes device, so known pairs are
// remembered (up to a bound) and spare the store a look-up on every call; unknown devices are
// always asked of the store, since another process may have made the account since.
//
// The pairs are split over shards by the device id's hash, each with its own lock and its own
// share of the bound: the request threads seldom meet on one lock, and a full shard that is
// emptied holds a few thousand entries, not the whole bound (emptying 200,000 entries under
// one lock stalled every request for tens of milliseconds once more players than that played).
class DeviceAccounts {
 public:
  explicit DeviceAccounts(Store& store, size_t capacity = 200000);

  std::optional<int64_t> userId(const std::string& deviceId);
  void remember(const std::string& deviceId, int64_t userId);

 private:
  static constexpr size_t SHARDS = 64;
  struct Shard {
    std::mutex mutex;
    std::unordered_map<std::string, int64_t> known;
  };

  Shard& shardOf(const std::string& deviceId);

  Store& store_;
  size_t shardCapacity_;
  std::array<Shard, SHARDS> shards_;
};

}  // namespace peelora::server
