#pragma once

#include <string>
#include <vector>

#include "server/ServerSettings.hpp"

namespace peelora::server {

// peelora-server [--listen HOST:PORT] [--db sqlite:PATH | postgresql://...] [--public-url URL]
//                [--admin-secret-file FILE] [--catalogue MANIFEST] [--threads N] [--workers N]
//                [--top-list-ttl-ms N] [COMMAND ARGS...]
// Commands: import-catalogue MANIFEST | config set KEY VALUE | config unset KEY | config list |
//           stats | help. Without a command the server serves.
struct CommandLine {
  enum class Command { SERVE, IMPORT_CATALOGUE, CONFIG_SET, CONFIG_UNSET, CONFIG_LIST, STATS, HELP };

  Command command = Command::SERVE;
  ServerSettings settings;
  std::string adminSecretFile;
  std::vector<std::string> operands;  // the command's own arguments

  // Throws std::invalid_argument with a message for the user.
  static CommandLine parse(const std::vector<std::string>& arguments);
  static const char* usage();
};

}  // namespace peelora::server
