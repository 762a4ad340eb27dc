#pragma once

#include <chrono>
#include <cstddef>
#include <string>

namespace peelora::server {

struct HttpServerSettings {
  std::string host = "127.0.0.1";
  unsigned short port = 8787;  // 0: the system picks a free port
  int threads = 0;             // 0: half the processors, at least 4
  std::size_t bodyLimit = 64 * 1024;
  // Time a kept-alive connection may wait for its next request, and the time a request may take
  // to arrive once its first line is in.
  std::chrono::milliseconds idleTimeout{30000};
  std::chrono::milliseconds readTimeout{10000};
  // How long stop() waits for requests in flight before it cuts the remaining connections.
  std::chrono::milliseconds stopGrace{10000};
};

}  // namespace peelora::server
