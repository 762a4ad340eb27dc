#pragma once

#include <string_view>

namespace peelora::server {

// The server's diagnostics: one line each to stderr, whole lines even from many threads. Nothing
// logged here carries a secret, a device id or a request body.
class ServerLog {
 public:
  static void info(std::string_view line);
  static void error(std::string_view line);
  // Tests and the embedded server keep stderr quiet for info lines.
  static void setQuiet(bool quiet);
};

}  // namespace peelora::server
