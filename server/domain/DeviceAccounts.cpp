/*
 * Looks a device's account up in a sharded in-memory table first and in the store only on a miss,
 * then remembers what the store found. The hash picks both the shard and the slot within it, and a
 * shard's table is read and written only under that shard's lock.
 */
#include "server/domain/DeviceAccounts.hpp"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string_view>

namespace peelora::server {

DeviceAccounts::DeviceAccounts(Store& store, size_t capacity) : store_(store) {
  for (size_t i = 0; i < SHARDS; ++i) shards_.push_back(std::make_unique<Shard>(std::max<size_t>(1, capacity / SHARDS)));
}

bool DeviceAccounts::holds(const Pair& pair, const std::string& deviceId) {
  return pair.length == deviceId.size() && std::memcmp(pair.deviceId, deviceId.data(), pair.length) == 0;
}

uint64_t DeviceAccounts::hashOf(const std::string& deviceId) { return std::hash<std::string_view>{}(deviceId); }

DeviceAccounts::Shard& DeviceAccounts::shardOf(uint64_t hash) { return *shards_[hash % SHARDS]; }

std::optional<int64_t> DeviceAccounts::userId(const std::string& deviceId) {
  uint64_t hash = hashOf(deviceId);
  {
    Shard& shard = shardOf(hash);
    std::lock_guard lock(shard.mutex);
    // hash % 64 chose the shard, so the remaining hash / 64 is what tells its entries apart.
    const Pair* found = shard.known.find(hash / SHARDS, [&deviceId](const Pair& pair) { return holds(pair, deviceId); });
    if (found != nullptr) return found->userId;
  }
  // Read with the lock released, so a slow store does not hold up the shard's other callers.
  auto user = store_.userByDeviceId(deviceId);
  if (!user) return std::nullopt;
  remember(deviceId, user->id);
  return user->id;
}

void DeviceAccounts::remember(const std::string& deviceId, int64_t userId) {
  // Length 0 marks an empty place, and a longer id would overrun the entry's array.
  if (deviceId.empty() || deviceId.size() > KEPT_ID_BYTES) return;
  uint64_t hash = hashOf(deviceId);
  Shard& shard = shardOf(hash);
  std::lock_guard lock(shard.mutex);
  Pair& pair = shard.known.place(hash / SHARDS, [&deviceId](const Pair& pair) { return holds(pair, deviceId); });
  pair.userId = userId;
  pair.length = static_cast<uint8_t>(deviceId.size());
  std::memcpy(pair.deviceId, deviceId.data(), deviceId.size());
}

}  // namespace peelora::server
