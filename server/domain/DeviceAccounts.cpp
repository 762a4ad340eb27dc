#include "server/domain/DeviceAccounts.hpp"

#include <algorithm>
#include <functional>

namespace peelora::server {

DeviceAccounts::DeviceAccounts(Store& store, size_t capacity)
    : store_(store), shardCapacity_(std::max<size_t>(1, capacity / SHARDS)) {}

DeviceAccounts::Shard& DeviceAccounts::shardOf(const std::string& deviceId) {
  return shards_[std::hash<std::string>{}(deviceId) % SHARDS];
}

std::optional<int64_t> DeviceAccounts::userId(const std::string& deviceId) {
  {
    Shard& shard = shardOf(deviceId);
    std::lock_guard lock(shard.mutex);
    if (auto found = shard.known.find(deviceId); found != shard.known.end()) return found->second;
  }
  auto user = store_.userByDeviceId(deviceId);
  if (!user) return std::nullopt;
  remember(deviceId, user->id);
  return user->id;
}

void DeviceAccounts::remember(const std::string& deviceId, int64_t userId) {
  Shard& shard = shardOf(deviceId);
  std::lock_guard lock(shard.mutex);
  if (shard.known.size() >= shardCapacity_ && shard.known.count(deviceId) == 0) shard.known.clear();
  shard.known[deviceId] = userId;
}

}  // namespace peelora::server
