#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/net/BackendAddress.hpp"
#include "platform/net/HttpClient.hpp"
#include "platform/services/DependencyCheck.hpp"

namespace peelora {

// The desktop's dependency check: the data folder must take a file and the backend must answer
// GET /healthz with 200 {"status":"ok"}. The fix recreates the data folder and, when the backend
// does not answer and a starter is given (the embedded backend), starts it again. Both complete on
// a worker thread.
class DesktopDependencyCheck : public DependencyCheck {
 public:
  // startBackend returns whether a backend is running afterwards; null when the game uses a
  // backend it did not start (then the fix cannot help the backend).
  DesktopDependencyCheck(std::shared_ptr<HttpClient> http, std::shared_ptr<BackendAddress> backend,
                         std::string dataDir, std::function<bool()> startBackend = nullptr);

  void checkDependencies(std::function<void(DependencyStatus)> onDone) override;
  void fixDependencies(std::function<void()> onDone) override;

  static bool isFolderWritable(const std::string& dir);

 private:
  std::shared_ptr<HttpClient> http_;
  std::shared_ptr<BackendAddress> backend_;
  std::string dataDir_;
  std::function<bool()> startBackend_;
};

}  // namespace peelora
