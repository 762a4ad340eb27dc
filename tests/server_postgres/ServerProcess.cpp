/*
 * Starts the server program with its stdout on a pipe and learns from its first line which port it
 * listens on. The constructor spawns, then reads until a full line, the end of output or the time
 * limit; a failure there ends the child and throws. Afterwards pid_ tells whether a child remains
 * to be signalled and reaped, and both kill() and stop() finish in waitForExit(), which clears it.
 */
#include "tests/server_postgres/ServerProcess.hpp"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <stdexcept>

extern char** environ;

namespace peelora::server::testing {

namespace {

constexpr auto START_LIMIT = std::chrono::seconds(30);
const std::string LISTENING = "listening on http://";

}  // namespace

std::string ServerProcess::program() {
  const char* dir = std::getenv("PEELORA_BINARY_DIR");
  return std::string(dir ? dir : ".") + "/peelora-server";
}

ServerProcess::ServerProcess(const std::vector<std::string>& arguments) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) throw std::runtime_error("pipe failed");
  std::string path = program();
  std::vector<char*> argv;
  argv.push_back(path.data());
  // posix_spawn takes pointers to mutable characters, so the arguments are copied; copies must
  // outlive the spawn call.
  std::vector<std::string> copies = arguments;
  for (std::string& argument : copies) argv.push_back(argument.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
  int failed = posix_spawn(&pid_, path.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // While the parent held this write end, read() would not report the end of output when the child
  // exits early.
  close(pipeEnds[1]);
  output_ = pipeEnds[0];
  if (failed != 0) {
    close(output_);
    pid_ = -1;
    throw std::runtime_error("cannot start " + path);
  }

  std::string line;
  auto deadline = std::chrono::steady_clock::now() + START_LIMIT;
  while (line.find('\n') == std::string::npos) {
    // Recomputed on each pass, so output arriving in pieces cannot stretch the 30 seconds.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd readable{output_, POLLIN, 0};
    char buffer[256];
    ssize_t got = 0;
    if (left.count() <= 0 || poll(&readable, 1, static_cast<int>(left.count())) <= 0 ||
        (got = read(output_, buffer, sizeof buffer)) <= 0) {
      // The destructor does not run when a constructor throws, so the child is ended and reaped
      // here.
      kill();
      throw std::runtime_error(path + " did not print its listening line; it printed: " + line);
    }
    line.append(buffer, static_cast<size_t>(got));
  }
  std::size_t start = line.find(LISTENING);
  std::size_t colon = start == std::string::npos ? std::string::npos : line.find(':', start + LISTENING.size());
  if (colon == std::string::npos) {
    kill();
    throw std::runtime_error("unexpected first line of " + path + ": " + line);
  }
  port_ = static_cast<unsigned short>(std::atoi(line.c_str() + colon + 1));
}

ServerProcess::~ServerProcess() {
  if (pid_ > 0) stop();
  if (output_ >= 0) close(output_);
}

void ServerProcess::kill() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  waitForExit();
}

int ServerProcess::stop() {
  if (pid_ <= 0) return -1;
  ::kill(pid_, SIGTERM);
  return waitForExit();
}

int ServerProcess::waitForExit() {
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  // The id may be reused once reaped; -1 turns later kill() and stop() calls into no-ops.
  pid_ = -1;
  // Death by a signal is reported as shells do: SIGKILL (9) gives 137.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace peelora::server::testing
