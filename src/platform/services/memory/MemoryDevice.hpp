/*
 * Serves device facts from settable fields and turns quit and background requests into counts.
 */
#pragma once

#include <atomic>
#include <mutex>

#include "platform/services/Device.hpp"

namespace peelora {

// Test double of Device: a fixed id and reachability, and counters for quit / background.
class MemoryDevice : public Device {
 public:
  std::string deviceId() override;
  NetworkReachability internetReachability() override;
  std::string appVersion() override;
  // Only counts the request, so the test process keeps running and can check quitRequests()
  // afterwards.
  void quit() override { ++quitRequests_; }
  void moveToBackground() override { ++backgroundRequests_; }

  void setDeviceId(std::string id);
  void setReachability(NetworkReachability reachability);
  void setAppVersion(std::string version);
  int quitRequests() const { return quitRequests_.load(); }
  int backgroundRequests() const { return backgroundRequests_.load(); }

 private:
  // Guards the id, version and reachability; the two counters are atomic and change without it.
  mutable std::mutex mutex_;
  std::string id_ = "00000000-0000-4000-8000-000000000001";
  std::string version_ = "0.0.0-test";
  NetworkReachability reachability_ = NetworkReachability::ReachableViaLocalAreaNetwork;
  std::atomic<int> quitRequests_{0};
  std::atomic<int> backgroundRequests_{0};
};

}  // namespace peelora
