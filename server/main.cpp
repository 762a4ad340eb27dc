#include <pthread.h>
#include <signal.h>

#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>

#include "PeeloraVersion.hpp"
#include "server/CommandLine.hpp"
#include "server/Server.hpp"
#include "server/ServerLog.hpp"
#include "server/commands/Commands.hpp"
#include "server/http/ConnectionCap.hpp"

using namespace peelora::server;

namespace {

int serve(const CommandLine& line) {
  AdminSecret secret = line.adminSecretFile.empty() ? AdminSecret::fromEnvironment()
                                                    : AdminSecret::fromFile(line.adminSecretFile);
  if (!secret.configured()) ServerLog::info("no administration secret set: getAllPictures and addPicture are refused");

  // The signals are taken by sigwait below; every thread started from here on inherits the mask.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  std::uint64_t descriptors = ConnectionCap::raiseDescriptorLimit();
  ServerLog::info("open files allowed: " + std::to_string(descriptors) + ", connections at most " +
                  std::to_string(ConnectionCap::forDescriptorLimit(line.settings.http.maxConnections, descriptors)));

  Server server(line.settings, std::move(secret));
  server.start();
  std::printf("listening on %s\n", server.listenUrl().c_str());
  std::fflush(stdout);

  int signal = 0;
  sigwait(&stopSignals, &signal);
  ServerLog::info(signal == SIGINT ? "SIGINT: stopping" : "SIGTERM: stopping");
  server.stop();
  ServerLog::info("stopped");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CommandLine line;
  try {
    line = CommandLine::parse(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::exception& error) {
    std::cerr << "peelora-server: " << error.what() << "\nRun 'peelora-server --help' for the options.\n";
    return 2;
  }
  if (line.command == CommandLine::Command::HELP) {
    std::cout << CommandLine::usage();
    return 0;
  }
  if (line.command == CommandLine::Command::VERSION) {
    std::cout << "peelora-server " << peelora::PEELORA_VERSION << "\n";
    return 0;
  }
  if (!line.stateFolder.empty()) {
    // Made on first use, like systemd's StateDirectory=, for the database's owner alone.
    std::error_code error;
    if (std::filesystem::create_directories(line.stateFolder, error)) {
      std::filesystem::permissions(line.stateFolder, std::filesystem::perms::owner_all, error);
    }
    if (error) {
      std::cerr << "peelora-server: cannot make the state folder " << line.stateFolder << ": " << error.message() << "\n";
      return 1;
    }
  }
  if (line.command != CommandLine::Command::SERVE) return Commands::run(line, std::cout, std::cerr);
  try {
    return serve(line);
  } catch (const std::exception& error) {
    std::cerr << "peelora-server: " << error.what() << "\n";
    return 1;
  }
}
