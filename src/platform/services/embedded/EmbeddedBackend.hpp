#pragma once

#include <atomic>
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
// A database file that cannot be opened is left as it is, for whoever recovers it.
// The administration secret is the settings' admin_secret_file, else PEELORA_ADMIN_SECRET.
class EmbeddedBackend : public BackendLauncher {
 public:
  explicit EmbeddedBackend(const Settings& settings);
  // An empty secret turns the administration calls off.
  EmbeddedBackend(std::string sqlitePath, std::string catalogueManifest, std::string adminSecret = "");
  ~EmbeddedBackend() override;

  std::string start() override;
  void stop() override;
  bool localDataUnreadable() const override { return localDataUnreadable_; }

 private:
  std::unique_ptr<server::EmbeddedServer> startServer(const std::string& manifest);

  std::mutex mutex_;
  std::string sqlitePath_;
  std::string catalogueManifest_;
  std::string adminSecret_;
  std::atomic<bool> localDataUnreadable_{false};
  unsigned short rememberedPort() const;
  void rememberPort(unsigned short port) const;

  std::string portFile_;
  std::unique_ptr<server::EmbeddedServer> server_;
};

}  // namespace peelora
