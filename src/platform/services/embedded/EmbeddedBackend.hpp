#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "platform/services/BackendLauncher.hpp"
#include "platform/services/Settings.hpp"

namespace peelora::server {
class EmbeddedServer;
}

namespace peelora {

// The embedded default: peelora-server inside the game on 127.0.0.1, SQLite in
// "<data folder>/backend.sqlite", and the bundled catalogue (imported by the server when its
// database is new). Only this class links the server library.
// The picture addresses the backend hands out name its port, and the free-play cache keeps them
// across runs, so the backend comes back on the port of its last run (kept in "backend-port"
// beside the database) whenever that port is free; otherwise the system picks one.
class EmbeddedBackend : public BackendLauncher {
 public:
  explicit EmbeddedBackend(const Settings& settings);
  EmbeddedBackend(std::string sqlitePath, std::string catalogueManifest);
  ~EmbeddedBackend() override;

  std::string start() override;
  void stop() override;

 private:
  std::mutex mutex_;
  std::string sqlitePath_;
  std::string catalogueManifest_;
  unsigned short rememberedPort() const;
  void rememberPort(unsigned short port) const;

  std::string portFile_;
  std::unique_ptr<server::EmbeddedServer> server_;
};

}  // namespace peelora
