#pragma once

#include <string>
#include <vector>

#include "server/ServerSettings.hpp"

namespace peelora::server {

// peelora-server [OPTIONS] [COMMAND ARGS...], read with CLI11. Each setting comes, last one
// winning, from its default, the --config file ("name = value" lines named after the long
// options), the environment (PEELORA_SERVER_<NAME>, e.g. PEELORA_SERVER_DB) and the flag.
// Commands: import-catalogue MANIFEST | config set KEY VALUE | config unset KEY | config list |
//           stats | help. Without a command the server serves. `--` ends the options.
struct CommandLine {
  enum class Command { SERVE, IMPORT_CATALOGUE, CONFIG_SET, CONFIG_UNSET, CONFIG_LIST, STATS, HELP, VERSION };

  Command command = Command::SERVE;
  ServerSettings settings;
  std::string adminSecretFile;
  // Logging: the lowest level written ("debug", "info", "warning", "error"), "text" or "json", a
  // file instead of stderr (reopened on SIGHUP), and whether each request is logged.
  std::string logLevel = "info";
  std::string logFormat = "text";
  std::string logFile;
  bool accessLog = false;
  std::vector<std::string> operands;  // the command's own arguments
  // Set when the database is the default one: the folder it lives in, to be made before use.
  std::string stateFolder;

  // The server's own folder for its state: $STATE_DIRECTORY (systemd's StateDirectory=, the first
  // of a ':' list), else $XDG_STATE_HOME/peelora-server, else ~/.local/state/peelora-server.
  static std::string defaultStateFolder();

  // Throws std::invalid_argument with a message for the user.
  static CommandLine parse(const std::vector<std::string>& arguments);
  static std::string usage();
};

}  // namespace peelora::server
