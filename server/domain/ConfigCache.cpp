#include "server/domain/ConfigCache.hpp"

namespace peelora::server {

std::shared_ptr<const std::map<std::string, std::string>> ConfigCache::values() {
  std::lock_guard lock(mutex_);
  auto now = std::chrono::steady_clock::now();
  if (!values_ || now - readAt_ >= timeToLive_) {
    values_ = std::make_shared<const std::map<std::string, std::string>>(store_.configValues());
    readAt_ = now;
  }
  return values_;
}

}  // namespace peelora::server
