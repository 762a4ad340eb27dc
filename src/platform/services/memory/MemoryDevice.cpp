/*
 * Guards the id, version and reachability with one mutex, so a test may change them while another
 * thread reads; getters return copies, which later setter calls leave untouched.
 */
#include "platform/services/memory/MemoryDevice.hpp"

namespace peelora {

std::string MemoryDevice::deviceId() {
  std::lock_guard lock(mutex_);
  return id_;
}

NetworkReachability MemoryDevice::internetReachability() {
  std::lock_guard lock(mutex_);
  return reachability_;
}

std::string MemoryDevice::appVersion() {
  std::lock_guard lock(mutex_);
  return version_;
}

void MemoryDevice::setDeviceId(std::string id) {
  std::lock_guard lock(mutex_);
  id_ = std::move(id);
}

void MemoryDevice::setReachability(NetworkReachability reachability) {
  std::lock_guard lock(mutex_);
  reachability_ = reachability;
}

void MemoryDevice::setAppVersion(std::string version) {
  std::lock_guard lock(mutex_);
  version_ = std::move(version);
}

}  // namespace peelora
