/*
 * Runs a whole server inside the host process from a database path, a manifest path and a port.
 * The constructor opens the store, hands it to the Server, starts that and only then copies its
 * address and port, so both getters read plain members that stay valid after stop().
 */
#include "server/EmbeddedServer.hpp"

#include "server/Server.hpp"
#include "server/store/StoreFactory.hpp"

namespace peelora::server {

EmbeddedServer::EmbeddedServer(const std::string& sqlitePath, const std::string& catalogueManifestPath,
                               unsigned short port, AdminSecret adminSecret) {
  ServerSettings settings;
  settings.http.host = "127.0.0.1";
  settings.http.port = port;
  settings.http.threads = 4;
  settings.workerThreads = 8;
  settings.database = "sqlite:" + sqlitePath;
  settings.catalogueManifest = catalogueManifestPath;
  settings.consolePages = false;
  std::unique_ptr<Store> store;
  try {
    // Opened outside the Server so that a failure here alone becomes EmbeddedDatabaseError; what
    // Server's constructor or start() throws passes through unchanged.
    store = openStore(settings.database);
  } catch (const std::exception& e) {
    throw EmbeddedDatabaseError(e.what());
  }
  server_ = std::make_unique<Server>(settings, std::move(adminSecret), std::move(store), nullptr);
  server_->start();
  // Read after start(), since with port 0 the real port is known only once the server listens.
  baseUrl_ = server_->localUrl();
  port_ = server_->port();
}

EmbeddedServer::~EmbeddedServer() { stop(); }

std::unique_ptr<EmbeddedServer> EmbeddedServer::start(const std::string& sqlitePath,
                                                      const std::string& catalogueManifestPath, unsigned short port,
                                                      AdminSecret adminSecret) {
  return std::make_unique<EmbeddedServer>(sqlitePath, catalogueManifestPath, port, std::move(adminSecret));
}

std::string EmbeddedServer::baseUrl() const { return baseUrl_; }

unsigned short EmbeddedServer::port() const { return port_; }

void EmbeddedServer::stop() {
  if (server_) server_->stop();
}

}  // namespace peelora::server
