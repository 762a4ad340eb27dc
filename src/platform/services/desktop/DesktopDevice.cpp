/*
 * Gives the game a lasting device id and a briefly cached answer on whether the backend can be
 * reached. deviceId() reads the id from the data folder, or makes and stores one, and answers from
 * memory afterwards. One mutex guards the cached id and the last probe result; the probe itself
 * runs without it, so a slow connection does not hold up deviceId().
 */
#include "platform/services/desktop/DesktopDevice.hpp"

#include <cstdio>
#include <random>

#include "PeeloraVersion.hpp"
#include "engine/Log.hpp"
#include "platform/net/TcpProbe.hpp"
#include "platform/services/DataFile.hpp"
#include "platform/services/PlatformHooks.hpp"

namespace peelora {

namespace {
constexpr auto PROBE_INTERVAL = std::chrono::seconds(2);
constexpr int PROBE_TIMEOUT_MS = 1000;
}  // namespace

DesktopDevice::DesktopDevice(std::string dataDir, std::shared_ptr<BackendAddress> backend)
    : dataDir_(std::move(dataDir)), backend_(backend ? std::move(backend) : std::make_shared<BackendAddress>()) {}

std::string DesktopDevice::deviceId() {
  // Held through the file work, so two threads asking for the first time cannot make two different
  // ids.
  std::lock_guard lock(mutex_);
  if (!deviceId_.empty()) {
    return deviceId_;
  }
  const std::string path = dataDir_ + "/device-id";
  if (auto stored = DataFile::read(path)) {
    const std::string text = storedId(*stored);
    if (isUuid(text)) {
      deviceId_ = text;
      return deviceId_;
    }
    // Keep the damaged file for whoever investigates; a new installation id is made below.
    std::rename(path.c_str(), (path + ".damaged").c_str());
    Log::error("The stored device id was damaged; a new one is made");
  }
  deviceId_ = makeUuid();
  // A failed write is only logged: the new id holds for this run, but a later run cannot find it.
  if (!DataFile::write(path, deviceId_ + "\n", true)) {
    Log::error("Cannot store the device id in " + dataDir_);
  }
  return deviceId_;
}

NetworkReachability DesktopDevice::internetReachability() {
  const std::string url = backend_->get();
  {
    std::lock_guard lock(mutex_);
    const auto now = std::chrono::steady_clock::now();
    // The cached answer counts only for the address it was made with, so a changed address is
    // probed at once.
    if (probed_ && url == probedUrl_ && now - lastProbe_ < PROBE_INTERVAL) {
      return lastReachability_;
    }
  }
  // An empty address is unreachable without a probe. Threads that arrive together may each probe;
  // the last to finish sets the cache.
  const bool reachable = !url.empty() && TcpProbe::canConnect(url, PROBE_TIMEOUT_MS);
  std::lock_guard lock(mutex_);
  probed_ = true;
  probedUrl_ = url;
  // Taken again after the probe, so the time spent blocking does not use up the interval.
  lastProbe_ = std::chrono::steady_clock::now();
  lastReachability_ = reachable ? NetworkReachability::ReachableViaLocalAreaNetwork : NetworkReachability::NotReachable;
  return lastReachability_;
}

std::string DesktopDevice::appVersion() { return PEELORA_VERSION; }

void DesktopDevice::quit() { PlatformHooks::quit(); }

void DesktopDevice::moveToBackground() { PlatformHooks::moveToBackground(); }

std::string DesktopDevice::makeUuid() {
  std::random_device entropy;
  std::uniform_int_distribution<int> nibble(0, 15);
  static const char* hex = "0123456789abcdef";
  std::string id;
  for (int i = 0; i < 32; ++i) {
    // Dashes before digits 8, 12, 16 and 20 give groups of 8, 4, 4, 4 and 12.
    if (i == 8 || i == 12 || i == 16 || i == 20) {
      id += '-';
    }
    int v = nibble(entropy);
    if (i == 12) {
      v = 4;  // version 4: random
    } else if (i == 16) {
      // Keeps the two low random bits under a fixed 8: a 6 becomes 8 | 2 = 10, written 'a'.
      v = 8 | (v & 3);  // the RFC 4122 variant
    }
    id += hex[v];
  }
  return id;
}

std::string DesktopDevice::storedId(std::string_view text) {
  constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";
  constexpr std::string_view BLANKS = " \t\r\n\v\f";
  const auto trim = [&] {
    const size_t first = text.find_first_not_of(BLANKS);
    text = first == std::string_view::npos ? std::string_view() : text.substr(first, text.find_last_not_of(BLANKS) - first + 1);
  };
  trim();
  // Blanks may stand on either side of the mark, so the text is trimmed before and after it is
  // removed.
  if (text.substr(0, BYTE_ORDER_MARK.size()) == BYTE_ORDER_MARK) {
    text.remove_prefix(BYTE_ORDER_MARK.size());
    trim();
  }
  return std::string(text);
}

bool DesktopDevice::isUuid(const std::string& text) {
  if (text.size() != 36) {
    return false;
  }
  for (size_t i = 0; i < text.size(); ++i) {
    // These positions count the dashes already written: digit 12 of makeUuid() stands at 13, digit
    // 16 at 18 and digit 20 at 23. The version and variant digits are not checked.
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    const char c = text[i];
    if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) {
      return false;
    }
  }
  return true;
}

}  // namespace peelora
