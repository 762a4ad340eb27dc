/*
 * Starts the program: reads the command line, sets up the log and the state folder, then serves or
 * runs another command. When serving, the main thread blocks the stop and reload signals, starts
 * the server and then does nothing but wait for those signals. A reload happens on that thread
 * between two waits, so reloads never overlap each other or the stop. Failures caught here become
 * exit codes: 2 for a bad command line, 1 for later ones.
 */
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
#include "server/StartWarnings.hpp"
#include "server/commands/Commands.hpp"
#include "server/http/ConnectionCap.hpp"
#include "server/store/StoreFactory.hpp"

using namespace peelora::server;

namespace {

AdminSecret readSecret(const CommandLine& line) {
  return line.adminSecretFile.empty() ? AdminSecret::fromEnvironment() : AdminSecret::fromFile(line.adminSecretFile);
}

void setUpLog(const CommandLine& line) {
  // An unknown level name falls back to INFO, and any format other than "json" to TEXT.
  ServerLog::setLevel(ServerLog::levelNamed(line.logLevel).value_or(ServerLog::Level::INFO));
  ServerLog::setFormat(line.logFormat == "json" ? ServerLog::Format::JSON : ServerLog::Format::TEXT);
  ServerLog::setAccessLog(line.accessLog);
  if (!line.logFile.empty()) ServerLog::setFile(line.logFile);
}

// SIGHUP: the log file opened again (after a rotation) and the secret file read again; the
// connections and the requests in flight are not touched. A secret file that went bad keeps the
// secret in force.
void reload(const CommandLine& line, Server& server) {
  // Comes before the early return, so the log is reopened even when the secret does not come from
  // a file.
  ServerLog::reopen();
  if (line.adminSecretFile.empty()) return;
  try {
    // Reading into a separate object comes first: if it throws, replaceAdminSecret is not reached
    // and the old secret stays.
    AdminSecret fresh = AdminSecret::fromFile(line.adminSecretFile);
    for (const std::string& warning : StartWarnings::of(line, fresh)) ServerLog::warning(warning);
    server.replaceAdminSecret(fresh);
    ServerLog::info("SIGHUP: administration secret read again from " + line.adminSecretFile);
  } catch (const std::exception& error) {
    ServerLog::error(std::string("SIGHUP: ") + error.what() + "; the secret in force stays");
  }
}

int serve(const CommandLine& line) {
  AdminSecret secret = readSecret(line);
  if (!secret.configured()) ServerLog::info("no administration secret set: getAllPictures and addPicture are refused");
  for (const std::string& warning : StartWarnings::of(line, secret)) ServerLog::warning(warning);

  // The signals are taken by sigwait below; every thread started from here on inherits the mask.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGHUP);
  // Must run before the server starts its threads. A thread with these signals unblocked could
  // receive one itself, and the default action would end the process without server.stop().
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  std::uint64_t descriptors = ConnectionCap::raiseDescriptorLimit();
  ServerLog::info("open files allowed: " + std::to_string(descriptors) + ", connections at most " +
                  std::to_string(ConnectionCap::forDescriptorLimit(line.settings.http.maxConnections, descriptors)));

  reserveStoreMemory(line.settings.database, line.settings.sqliteReaders);
  // The secret is moved away here, so the checks and warnings that read it have to come earlier.
  Server server(line.settings, std::move(secret));
  server.start();
  std::printf("listening on %s\n", server.listenUrl().c_str());
  // stdout is fully buffered when it goes to a pipe or file; without the flush, a program waiting
  // for this line would not see it while the server runs.
  std::fflush(stdout);

  // sigwait stores the signal it took here. SIGHUP reloads and waits again; SIGINT or SIGTERM ends
  // the loop, and the value then picks the log line.
  int signal = 0;
  while (sigwait(&signals, &signal) == 0 && signal == SIGHUP) reload(line, server);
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
  try {
    setUpLog(line);
  } catch (const std::exception& error) {
    std::cerr << "peelora-server: " << error.what() << "\n";
    return 1;
  }
  if (!line.stateFolder.empty()) {
    // Made on first use, like systemd's StateDirectory=, for the database's owner alone.
    std::error_code error;
    // True only when the folder was newly made, so the permissions of an existing one are left
    // alone. Parent folders made on the way keep the default permissions; only the last one is
    // narrowed.
    if (std::filesystem::create_directories(line.stateFolder, error)) {
      std::filesystem::permissions(line.stateFolder, std::filesystem::perms::owner_all, error);
    }
    // Catches a failure of either call, since both report through the same error.
    if (error) {
      std::cerr << "peelora-server: cannot make the state folder " << line.stateFolder << ": " << error.message() << "\n";
      return 1;
    }
  }
  // Other commands branch off only here, so they too find the log set up and the state folder
  // made.
  if (line.command != CommandLine::Command::SERVE) return Commands::run(line, std::cout, std::cerr);
  try {
    return serve(line);
  } catch (const std::exception& error) {
    std::cerr << "peelora-server: " << error.what() << "\n";
    return 1;
  }
}
