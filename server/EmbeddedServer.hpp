#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include "server/AdminSecret.hpp"

namespace peelora::server {

class Server;

// The database file exists but cannot be opened as the backend's database (damaged, not a
// database, unreadable). Nothing was written to it.
class EmbeddedDatabaseError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The backend run inside another program (the game's embedded default): SQLite in a file, the
// bundled catalogue, listening on 127.0.0.1 on the port given, or one the system picks for 0. Serving starts in the
// constructor on the server's own threads; stop() (or destruction) finishes what is in flight,
// closes the store and joins the threads.
class EmbeddedServer {
 public:
  // Throws EmbeddedDatabaseError when the database cannot be opened, std::runtime_error when the
  // manifest cannot, and std::exception when the port is taken. An empty manifest path starts
  // without a bundled catalogue; administration calls need `adminSecret`.
  EmbeddedServer(const std::string& sqlitePath, const std::string& catalogueManifestPath, unsigned short port = 0,
                 AdminSecret adminSecret = AdminSecret());
  ~EmbeddedServer();
  EmbeddedServer(const EmbeddedServer&) = delete;
  EmbeddedServer& operator=(const EmbeddedServer&) = delete;

  static std::unique_ptr<EmbeddedServer> start(const std::string& sqlitePath, const std::string& catalogueManifestPath,
                                               unsigned short port = 0, AdminSecret adminSecret = AdminSecret());

  // "http://127.0.0.1:PORT", without a trailing slash; the functions are at baseUrl() + "/us-east4/NAME".
  std::string baseUrl() const;
  unsigned short port() const;
  // Idempotent; baseUrl() stays readable afterwards.
  void stop();

 private:
  std::unique_ptr<Server> server_;
  std::string baseUrl_;
  unsigned short port_ = 0;
};

}  // namespace peelora::server
