/*
 * Runs the server program as a child process and collects its output through pipes. A serving
 * process goes through the constructor, which returns once the port is known, and ends in stop(),
 * which gathers the exit status and stderr. A command that ends by itself goes through run(). Both
 * paths start the child with spawn() and wait for it with exitStatus().
 */
#include "tests/server/ServerProcess.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <thread>

namespace peelora::server::testing {

namespace {

pid_t spawn(const std::vector<std::string>& arguments, int& out, int& err,
            const std::optional<rlimit>& descriptorLimit = {}) {
  int outPipe[2], errPipe[2];
  if (pipe(outPipe) != 0 || pipe(errPipe) != 0) throw std::runtime_error("pipe failed");
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    // Set between fork and exec, the limit holds for the child and leaves the test process as it
    // was.
    if (descriptorLimit) setrlimit(RLIMIT_NOFILE, &*descriptorLimit);
    dup2(outPipe[1], 1);
    dup2(errPipe[1], 2);
    close(outPipe[0]);
    close(errPipe[0]);
    std::string program = ServerProcess::program();
    std::vector<char*> argv;
    argv.push_back(program.data());
    std::vector<std::string> copy = arguments;
    for (std::string& argument : copy) argv.push_back(argument.data());
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    // Reached when execv fails; _exit skips the exit handlers and stdio buffers copied from the
    // test process, and 127 is the shell's status for a command not found.
    _exit(127);
  }
  // The parent must drop its write ends, or readAll would wait for an end of file that cannot come
  // while it holds them.
  close(outPipe[1]);
  close(errPipe[1]);
  out = outPipe[0];
  err = errPipe[0];
  return pid;
}

std::string readAll(int fd) {
  std::string text;
  char buffer[4096];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
  return text;
}

int exitStatus(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // As in a shell, a child ended by SIGKILL (9) gives 137.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

}  // namespace

std::string ServerProcess::program() {
  const char* dir = std::getenv("PEELORA_BINARY_DIR");
  return std::string(dir != nullptr ? dir : ".") + "/peelora-server";
}

ServerProcess::ServerProcess(const std::vector<std::string>& arguments, std::optional<rlimit> descriptorLimit) {
  pid_ = spawn(arguments, stdout_, stderr_, descriptorLimit);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  std::string line;
  // One deadline covers the whole line, and single-byte reads leave what follows the newline in
  // the pipe.
  while (line.find('\n') == std::string::npos) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd watch{stdout_, POLLIN, 0};
    if (left.count() <= 0 || poll(&watch, 1, static_cast<int>(left.count())) <= 0) {
      stop(SIGKILL);
      throw std::runtime_error("the server wrote no first line: " + errors_);
    }
    char c;
    if (read(stdout_, &c, 1) != 1) {
      stop(SIGKILL);
      throw std::runtime_error("the server ended before listening: " + errors_);
    }
    line += c;
  }
  firstLine_ = line.substr(0, line.size() - 1);
  port_ = static_cast<unsigned short>(std::atoi(firstLine_.substr(firstLine_.rfind(':') + 1).c_str()));
}

ServerProcess::~ServerProcess() {
  if (pid_ > 0) stop(SIGKILL);
}

int ServerProcess::stop(int signal) {
  if (pid_ <= 0) return -1;
  kill(pid_, signal);
  int status = exitStatus(pid_);
  // Marks the child as reaped, so a later stop() or the destructor cannot signal a process that
  // has since taken the same id.
  pid_ = -1;
  errors_ = readAll(stderr_);
  close(stdout_);
  close(stderr_);
  return status;
}

ServerProcess::Result ServerProcess::run(const std::vector<std::string>& arguments) {
  Result result;
  int out = -1, err = -1;
  pid_t pid = spawn(arguments, out, err);
  // stderr is read after stdout; the commands write little to either, far below a pipe's buffer.
  result.out = readAll(out);
  result.err = readAll(err);
  close(out);
  close(err);
  result.exitCode = exitStatus(pid);
  return result;
}

void waitUntilClearOfMidnight(std::chrono::seconds needed) {
  using namespace std::chrono;
  const auto sinceMidnight = duration_cast<seconds>(system_clock::now().time_since_epoch()) % days(1);
  const auto left = days(1) - sinceMidnight;
  // At 23:59:00 with 90 seconds needed, 60 are left, so it sleeps 61 and wakes just inside the new
  // day.
  if (left < needed) std::this_thread::sleep_for(left + seconds(1));
}

}  // namespace peelora::server::testing
