#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace peelora::server::testing {

// A peelora-server program of this build running as a process of its own, as an operator
// starts it. The constructor returns once the program printed its "listening on" line.
class ServerProcess {
 public:
  // arguments follow the program name, e.g. {"--db", url, "--listen", "127.0.0.1:0"}.
  // Throws std::runtime_error when the program ends or stays silent instead of listening.
  explicit ServerProcess(const std::vector<std::string>& arguments);
  // Stops it with SIGTERM (a graceful stop) and waits for it.
  ~ServerProcess();
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  unsigned short port() const { return port_; }
  // Ends it at once with SIGKILL, as a crash or a power cut would.
  void kill();
  // The program's exit status after SIGTERM: 0 for a clean stop.
  int stop();

  // $PEELORA_BINARY_DIR/peelora-server (set by ctest), or ./peelora-server.
  static std::string program();

 private:
  int waitForExit();

  pid_t pid_ = -1;
  int output_ = -1;  // read end of the program's stdout, kept open so its writes never fail
  unsigned short port_ = 0;
};

}  // namespace peelora::server::testing
