#pragma once

#include <functional>
#include <memory>
#include <string>

namespace peelora {

// What the game needs outside itself. Desktop: the backend answers GET /healthz and the data folder
// is writable.
enum class DependencyStatus {
  Available,
  UnavailableBackend,     // the backend does not answer its health check
  UnavailableDataFolder,  // the data folder is missing or not writable
  UnavailableOther,
};

// Check, fix, check again. Both complete later, on a worker thread.
class DependencyCheck {
 public:
  virtual ~DependencyCheck() = default;

  virtual void checkDependencies(std::function<void(DependencyStatus)> onDone) = 0;
  // Tries to repair what the last check found missing (start the embedded backend, recreate the
  // data folder); onDone runs when the attempt is over, whatever its outcome.
  virtual void fixDependencies(std::function<void()> onDone) = 0;

  // "Available", "UnavailableBackend", "UnavailableDataFolder", "UnavailableOther".
  static std::string statusName(DependencyStatus status);

  static DependencyCheck& instance();
  static void setInstance(std::shared_ptr<DependencyCheck> check);
};

}  // namespace peelora
