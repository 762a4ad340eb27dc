#pragma once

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
class DeviceAccounts {
 public:
  explicit DeviceAccounts(Store& store, size_t capacity = 200000) : store_(store), capacity_(capacity) {}

  std::optional<int64_t> userId(const std::string& deviceId);
  void remember(const std::string& deviceId, int64_t userId);

 private:
  Store& store_;
  size_t capacity_;
  std::mutex mutex_;
  std::unordered_map<std::string, int64_t> known_;
};

}  // namespace peelora::server
