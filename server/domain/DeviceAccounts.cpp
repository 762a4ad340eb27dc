#include "server/domain/DeviceAccounts.hpp"

namespace peelora::server {

std::optional<int64_t> DeviceAccounts::userId(const std::string& deviceId) {
  {
    std::lock_guard lock(mutex_);
    if (auto found = known_.find(deviceId); found != known_.end()) return found->second;
  }
  auto user = store_.userByDeviceId(deviceId);
  if (!user) return std::nullopt;
  remember(deviceId, user->id);
  return user->id;
}

void DeviceAccounts::remember(const std::string& deviceId, int64_t userId) {
  std::lock_guard lock(mutex_);
  if (known_.size() >= capacity_) known_.clear();
  known_[deviceId] = userId;
}

}  // namespace peelora::server
