#pragma once

#include <ostream>

#include "server/CommandLine.hpp"

namespace peelora::server {

// The operator's commands that work on the store without serving: import-catalogue, config
// set/unset/list and stats. Each returns the process's exit code.
class Commands {
 public:
  static int run(const CommandLine& line, std::ostream& out, std::ostream& err);

 private:
  static int importCatalogue(const CommandLine& line, std::ostream& out);
  static int configSet(const CommandLine& line, std::ostream& out, std::ostream& err);
  static int configUnset(const CommandLine& line, std::ostream& out, std::ostream& err);
  static int configList(const CommandLine& line, std::ostream& out);
  static int stats(const CommandLine& line, std::ostream& out);
};

}  // namespace peelora::server
