#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/net/BackendAddress.hpp"
#include "platform/services/Device.hpp"

namespace peelora {

// Device on a desktop. The device id lives in "<data folder>/device-id" (owner-only); the
// reachability is a TCP connection to the backend's address, probed at most every two seconds
// (a probe blocks for at most one second).
class DesktopDevice : public Device {
 public:
  DesktopDevice(std::string dataDir, std::shared_ptr<BackendAddress> backend);

  std::string deviceId() override;
  NetworkReachability internetReachability() override;
  std::string appVersion() override;
  void quit() override;
  void moveToBackground() override;

  // A random version-4 UUID in its 36-character text form.
  static std::string makeUuid();
  static bool isUuid(const std::string& text);
  // The id in the file's text: blanks, line ends and a byte order mark an editor may have left
  // around it are not part of it.
  static std::string storedId(std::string_view text);

 private:
  std::mutex mutex_;
  std::string dataDir_;
  std::shared_ptr<BackendAddress> backend_;
  std::string probedUrl_;
  std::string deviceId_;
  NetworkReachability lastReachability_ = NetworkReachability::NotReachable;
  std::chrono::steady_clock::time_point lastProbe_{};
  bool probed_ = false;
};

}  // namespace peelora
