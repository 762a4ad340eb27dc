#include "server/EmbeddedServer.hpp"

#include "server/Server.hpp"

namespace peelora::server {

EmbeddedServer::EmbeddedServer(const std::string& sqlitePath, const std::string& catalogueManifestPath,
                               unsigned short port) {
  ServerSettings settings;
  settings.http.host = "127.0.0.1";
  settings.http.port = port;
  settings.http.threads = 4;
  settings.workerThreads = 8;
  settings.database = "sqlite:" + sqlitePath;
  settings.catalogueManifest = catalogueManifestPath;
  // The administration screen may run against the embedded backend when its owner sets the variable.
  server_ = std::make_unique<Server>(settings, AdminSecret::fromEnvironment());
  server_->start();
  baseUrl_ = server_->localUrl();
  port_ = server_->port();
}

EmbeddedServer::~EmbeddedServer() { stop(); }

std::unique_ptr<EmbeddedServer> EmbeddedServer::start(const std::string& sqlitePath,
                                                      const std::string& catalogueManifestPath, unsigned short port) {
  return std::make_unique<EmbeddedServer>(sqlitePath, catalogueManifestPath, port);
}

std::string EmbeddedServer::baseUrl() const { return baseUrl_; }

unsigned short EmbeddedServer::port() const { return port_; }

void EmbeddedServer::stop() {
  if (server_) server_->stop();
}

}  // namespace peelora::server
