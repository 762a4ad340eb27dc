#pragma once

#include <string>
#include <vector>

#include "server/AdminSecret.hpp"
#include "server/CommandLine.hpp"

namespace peelora::server {

// What an operator should fix before players arrive, said once at start: a wildcard --listen
// without --public-url (picture addresses would name this machine's loopback), and a secret file
// that other users can read or that is not in the agreed form.
class StartWarnings {
 public:
  static std::vector<std::string> of(const CommandLine& line, const AdminSecret& secret);
};

}  // namespace peelora::server
