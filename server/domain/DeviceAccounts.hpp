#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "server/domain/SlotTable.hpp"
#include "server/store/Store.hpp"

namespace peelora::server {

// Device id -> account id. An account, once made, never changes device, so known pairs are
// remembered (up to a bound) and spare the store a look-up on every call; unknown devices are
// always asked of the store, since another process may have made the account since.
//
// The pairs are split over shards by the device id's hash, each with its own lock and a table of
// fixed size (SlotTable), so the memory held stays the same however many players come and go.
// Device ids longer than a table entry holds (a few of the allowed 128 bytes) are not kept.
class DeviceAccounts {
 public:
  explicit DeviceAccounts(Store& store, size_t capacity = 200000);

  std::optional<int64_t> userId(const std::string& deviceId);
  void remember(const std::string& deviceId, int64_t userId);

 private:
  static constexpr size_t SHARDS = 64;
  static constexpr size_t KEPT_ID_BYTES = 47;
  struct Pair {
    int64_t userId;
    uint8_t length;  // 0: an empty place
    char deviceId[KEPT_ID_BYTES];
  };
  struct Shard {
    explicit Shard(size_t capacity) : known(capacity) {}
    std::mutex mutex;
    SlotTable<Pair> known;
  };

  static bool holds(const Pair& pair, const std::string& deviceId);
  static uint64_t hashOf(const std::string& deviceId);
  Shard& shardOf(uint64_t hash);

  Store& store_;
  std::vector<std::unique_ptr<Shard>> shards_;
};

}  // namespace peelora::server
