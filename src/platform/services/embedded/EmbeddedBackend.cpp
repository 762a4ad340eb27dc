/*
 * Runs the game's backend server inside the game process and reports its base address. start()
 * checks the picture catalogue, then startServer() tries the port kept from an earlier run before
 * accepting a new one. Failures are logged and come back as an empty address, with unreadable
 * local data flagged separately. The mutex guards the server pointer, and stop() may be followed
 * by another start().
 */
#include "platform/services/embedded/EmbeddedBackend.hpp"

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>

#include "engine/Log.hpp"

#include "server/EmbeddedServer.hpp"
#include "server/ServerLog.hpp"

namespace peelora {

namespace {

// The owner may run the picture administration against the embedded backend: the secret comes
// from the game's settings file, else from the server's own variable. Never logged.
std::string adminSecretOf(const Settings& settings) {
  // A configured secret file is decisive: if it cannot be read, the result is "" and the
  // environment variable is not consulted.
  if (!settings.adminSecretFile.empty()) {
    std::string error;
    if (auto secret = settings.readAdminSecret(error)) return *secret;
    Log::error(error + "; the embedded backend starts without administration");
    return "";
  }
  const char* variable = std::getenv(server::AdminSecret::ENVIRONMENT_VARIABLE);
  return variable ? variable : "";
}

}  // namespace

EmbeddedBackend::EmbeddedBackend(const Settings& settings)
    : EmbeddedBackend(settings.dataDir + "/backend.sqlite", settings.catalogueManifest, adminSecretOf(settings)) {}

// The port file is derived from the member, since the argument has been moved from by then;
// sqlitePath_ must therefore stay declared before portFile_. "data/backend.sqlite" gives
// "data/backend-port".
EmbeddedBackend::EmbeddedBackend(std::string sqlitePath, std::string catalogueManifest, std::string adminSecret)
    : sqlitePath_(std::move(sqlitePath)),
      catalogueManifest_(std::move(catalogueManifest)),
      adminSecret_(std::move(adminSecret)),
      portFile_((std::filesystem::path(sqlitePath_).parent_path() / "backend-port").string()) {
  // The backend's lines belong in the game's log file, beside the game's own.
  server::ServerLog::setSink([](server::ServerLog::Level level, std::string_view line) {
    const std::string text = "Backend: " + std::string(line);
    if (level == server::ServerLog::Level::ERROR) {
      Log::error(text);
    } else {
      Log::info(text);
    }
  });
}

unsigned short EmbeddedBackend::rememberedPort() const {
  std::ifstream in(portFile_);
  long port = 0;
  // A missing file, text that is no number, or a value such as 70000 all give 0, which means no
  // port is remembered.
  if (in >> port && port > 0 && port <= 65535) return static_cast<unsigned short>(port);
  return 0;
}

void EmbeddedBackend::rememberPort(unsigned short port) const {
  std::ofstream out(portFile_, std::ios::trunc);
  out << port << "\n";
  if (!out) Log::error("Cannot keep the embedded backend's port in " + portFile_);
}

EmbeddedBackend::~EmbeddedBackend() { stop(); }

std::string EmbeddedBackend::start() {
  std::lock_guard lock(mutex_);
  // Starting again while the server runs changes nothing and returns the same address.
  if (server_) {
    return server_->baseUrl();
  }
  std::string manifest = catalogueManifest_;
  std::error_code error;
  if (!manifest.empty() && !std::filesystem::exists(manifest, error)) {
    Log::error("Picture catalogue not found at " + manifest + "; the embedded backend starts without it");
    manifest.clear();
  }
  try {
    server_ = startServer(manifest);
    localDataUnreadable_ = false;
    Log::info("Embedded backend at " + server_->baseUrl());
    return server_->baseUrl();
  } catch (const server::EmbeddedDatabaseError& e) {
    localDataUnreadable_ = true;
    Log::error("The local game data " + sqlitePath_ + " could not be opened (" + e.what() +
               "); the file is kept as it is and the embedded backend does not start");
  } catch (const std::exception& e) {
    Log::error(std::string("The embedded backend could not start: ") + e.what());
  }
  // If a call after the assignment throws, server_ is already set; clearing it lets the next
  // start() try afresh.
  server_.reset();
  return "";
}

std::unique_ptr<server::EmbeddedServer> EmbeddedBackend::startServer(const std::string& manifest) {
  const server::AdminSecret secret = adminSecret_.empty() ? server::AdminSecret() : server::AdminSecret(adminSecret_);
  if (const unsigned short port = rememberedPort(); port != 0) {
    try {
      return server::EmbeddedServer::start(sqlitePath_, manifest, port, secret);
    } catch (const server::EmbeddedDatabaseError&) {
      // Another port would not help a database that cannot be opened, so this error goes straight
      // to start().
      throw;
    } catch (const std::exception& e) {
      Log::info("The embedded backend's last port " + std::to_string(port) + " is taken: " + e.what());
    }
  }
  // Reached with no remembered port or one that failed. If 40123 is taken and the server gets
  // 40517, the file then holds 40517 for the next run.
  auto server = server::EmbeddedServer::start(sqlitePath_, manifest, 0, secret);
  rememberPort(server->port());
  return server;
}

void EmbeddedBackend::stop() {
  std::unique_ptr<server::EmbeddedServer> running;
  {
    std::lock_guard lock(mutex_);
    // Taken out under the lock but stopped outside it, so other callers do not wait for the
    // shutdown. A second stop(), including the destructor's, finds null and does nothing.
    running = std::move(server_);
  }
  if (running) {
    running->stop();
  }
}

}  // namespace peelora
