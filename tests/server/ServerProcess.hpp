#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace peelora::server::testing {

// The server program runs on the system clock. A test that counts a day's games or a week's
// points calls this first: within `needed` of 00:00 UTC (weeks start at a midnight too) it waits
// for the new day, so the test cannot cross the boundary halfway.
void waitUntilClearOfMidnight(std::chrono::seconds needed = std::chrono::seconds(90));

// The peelora-server program of this build, run as a child process.
class ServerProcess {
 public:
  // Starts the server and waits for its first stdout line "listening on http://HOST:PORT".
  // descriptorLimit: the child's limit on open files (soft and hard), as an operator's shell may set it.
  explicit ServerProcess(const std::vector<std::string>& arguments, std::optional<rlimit> descriptorLimit = {});
  ~ServerProcess();
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  const std::string& firstLine() const { return firstLine_; }
  unsigned short port() const { return port_; }
  pid_t pid() const { return pid_; }
  // Sends the signal and waits for the exit; returns the exit status (or 128 + signal).
  int stop(int signal);
  // What the server wrote to stderr until it exited (after stop()).
  const std::string& errors() const { return errors_; }

  struct Result {
    int exitCode = -1;
    std::string out;
    std::string err;
  };
  // Runs a command of the program to its end.
  static Result run(const std::vector<std::string>& arguments);
  static std::string program();

 private:
  pid_t pid_ = -1;
  int stdout_ = -1;
  int stderr_ = -1;
  std::string firstLine_;
  std::string errors_;
  unsigned short port_ = 0;
};

}  // namespace peelora::server::testing
