#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace peelora {

enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

// A moment in UTC, split into calendar fields (month 1..12, weekday 0 = Sunday).
struct UtcDateTime {
  int year = 1970;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int weekday = 4;

  friend bool operator==(const UtcDateTime&, const UtcDateTime&) = default;
};

// The device and its operating system.
class Device {
 public:
  static constexpr const char* PACKAGE_ID = "com.tollbeck.peelora";

  virtual ~Device() = default;

  // A random UUID made once per installation and kept in the data folder; the account key.
  virtual std::string deviceId() = 0;
  // On a desktop: whether the backend's address can be reached (local network when it can).
  virtual NetworkReachability internetReachability() = 0;
  virtual std::string appVersion() = 0;
  virtual std::string packageId() { return PACKAGE_ID; }
  // Ends the program at the end of the current frame.
  virtual void quit() = 0;
  // Desktop: minimises the window; Android: moves the task to the background.
  virtual void moveToBackground() = 0;

  static UtcDateTime dateFromUnixSeconds(int64_t unixSeconds);

  static Device& instance();
  static void setInstance(std::shared_ptr<Device> device);
};

}  // namespace peelora
