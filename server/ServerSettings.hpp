#pragma once

#include <chrono>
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
  // Threads that wait for writes to be committed; a batch of the group commit is as large as
  // the writes waiting at once.
  int workerThreads = 64;
  // Longest time a cached top list is served; writes made on this server drop it at once.
  std::chrono::milliseconds topListTimeToLive{1000};
  // Longest time a configuration change takes to reach the backend's rules.
  std::chrono::milliseconds configTimeToLive{1000};
};

}  // namespace peelora::server
