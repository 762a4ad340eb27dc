#pragma once

#include <memory>
#include <mutex>
#include <string>

namespace peelora {

// The backend's base address ("http://host:port", no trailing slash), shared by every client so
// that a backend started again elsewhere (the embedded one gets a new port) is used by all of
// them at once. Thread-safe. Empty while there is no backend.
class BackendAddress {
 public:
  explicit BackendAddress(std::string url = "") { set(std::move(url)); }

  std::string get() const {
    std::lock_guard lock(mutex_);
    return url_;
  }

  void set(std::string url) {
    while (!url.empty() && url.back() == '/') {
      url.pop_back();
    }
    std::lock_guard lock(mutex_);
    url_ = std::move(url);
  }

  static std::shared_ptr<BackendAddress> fixed(std::string url) { return std::make_shared<BackendAddress>(std::move(url)); }

 private:
  mutable std::mutex mutex_;
  std::string url_;
};

}  // namespace peelora
