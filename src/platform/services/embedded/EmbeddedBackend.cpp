#include "platform/services/embedded/EmbeddedBackend.hpp"

#include <exception>
#include <filesystem>
#include <fstream>

#include "engine/Log.hpp"

#include "server/EmbeddedServer.hpp"
#include "server/ServerLog.hpp"

namespace peelora {

EmbeddedBackend::EmbeddedBackend(const Settings& settings)
    : EmbeddedBackend(settings.dataDir + "/backend.sqlite", settings.catalogueManifest) {}

EmbeddedBackend::EmbeddedBackend(std::string sqlitePath, std::string catalogueManifest)
    : sqlitePath_(std::move(sqlitePath)),
      catalogueManifest_(std::move(catalogueManifest)),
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
    if (const unsigned short port = rememberedPort(); port != 0) {
      try {
        server_ = server::EmbeddedServer::start(sqlitePath_, manifest, port);
      } catch (const std::exception& e) {
        Log::info("The embedded backend's last port " + std::to_string(port) + " is taken: " + e.what());
      }
    }
    if (!server_) {
      server_ = server::EmbeddedServer::start(sqlitePath_, manifest);
      rememberPort(server_->port());
    }
    Log::info("Embedded backend at " + server_->baseUrl());
    return server_->baseUrl();
  } catch (const std::exception& e) {
    Log::error(std::string("The embedded backend could not start: ") + e.what());
    server_.reset();
    return "";
  }
}

void EmbeddedBackend::stop() {
  std::unique_ptr<server::EmbeddedServer> running;
  {
    std::lock_guard lock(mutex_);
    running = std::move(server_);
  }
  if (running) {
    running->stop();
  }
}

}  // namespace peelora
