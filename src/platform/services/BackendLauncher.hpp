#pragma once

#include <string>

namespace peelora {

// Starts a backend inside the game when no backend address is set (the embedded default).
// Implemented next to the server library, so that only the game links it.
class BackendLauncher {
 public:
  virtual ~BackendLauncher() = default;
  // Starts (or starts again) and returns the base address, or "" when it could not start.
  virtual std::string start() = 0;
  // Idempotent.
  virtual void stop() = 0;
  // Whether the last start failed because the backend's data file could not be opened: then no
  // connection can help, and the player is told so. Any thread.
  virtual bool localDataUnreadable() const { return false; }
};

}  // namespace peelora
