#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

#include "server/http/HttpServerSettings.hpp"

namespace peelora::server {

struct ServerSettings {
  HttpServerSettings http;
  // "sqlite:PATH" or "postgresql://...".
  std::string database = "sqlite:peelora-server.db";
  // The path segment of the callable functions: POST /{region}/{function}.
  std::string region = "us-east4";
  // Base of the picture addresses handed out; empty: http://HOST:PORT of the bound address.
  std::string publicUrl;
  // Bundled catalogue to import at start and to serve under /pictures/; empty: none.
  std::string catalogueManifest;
  // The browser build's folder (index.html, peelora-*.js, peelora-*.wasm) served at /play/; empty: none.
  std::string webRoot;
  // The operator console's pages at /console/, found beside the program (a missing install is
  // warned about). The game's embedded backend goes without.
  bool consolePages = true;
  // Threads that wait for writes to be committed; a batch of the group commit is as large as
  // the writes waiting at once.
  int workerThreads = 64;
  // Longest time a write made by another server process over the same database takes to show in
  // the top lists; this server's writes show at once. 0: this process makes every write, so the
  // lists are never read again within a week and the players' own points are kept in memory.
  // Unset: 0 over SQLite, whose file has one server, 1000 over PostgreSQL, which several share.
  std::optional<std::chrono::milliseconds> topListTimeToLive;
  // Read-only connections of a SQLite store; a read beyond them waits for one. 0: one per processor.
  size_t sqliteReaders = 0;
  // Players whose account and running week's points are kept in memory.
  size_t knownPlayers = 1000000;
  // Longest time a configuration change takes to reach the backend's rules.
  std::chrono::milliseconds configTimeToLive{1000};
};

}  // namespace peelora::server
