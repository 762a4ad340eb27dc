#pragma once

#include <string>

namespace peelora {

// Whether a TCP connection to the host and port of an http(s) address can be opened within the
// time-out (no request is sent). Blocks the caller for at most timeoutMs per address tried.
class TcpProbe {
 public:
  static bool canConnect(const std::string& url, int timeoutMs);
};

}  // namespace peelora
