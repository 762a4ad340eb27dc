#pragma once

#include <chrono>
#include <cstddef>
#include <string>

namespace peelora::server {

struct HttpServerSettings {
  std::string host = "127.0.0.1";
  unsigned short port = 8787;  // 0: the system picks a free port
  int threads = 0;             // 0: half the processors, at least 4
  // Every byte of a request counts against one of these: the request line and headers (431
  // beyond), the body (413 beyond), and the chunked framing, i.e. the chunk size lines with their
  // extensions and the trailer fields (400 beyond).
  std::size_t headerLimit = 8 * 1024;
  std::size_t bodyLimit = 64 * 1024;
  std::size_t framingLimit = 8 * 1024;
  // Time a kept-alive connection may wait for the first byte of its next request, and the time a
  // request may take to arrive from its first byte on.
  std::chrono::milliseconds idleTimeout{30000};
  std::chrono::milliseconds readTimeout{10000};
  // How long stop() waits for requests in flight before it cuts the remaining connections.
  std::chrono::milliseconds stopGrace{10000};
  // Most connections open at once; the file-descriptor limit of the process lowers it (see
  // ConnectionCap). At the cap a new connection takes the place of the longest idle one.
  std::size_t maxConnections = 10000;
};

}  // namespace peelora::server
