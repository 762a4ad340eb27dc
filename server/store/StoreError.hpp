#pragma once

#include <stdexcept>
#include <string>

namespace peelora::server {

// A failure of the database itself (I/O, lost connection, corrupt file). The functions answer it
// with UNAVAILABLE; the text is for the server log and never carries a secret or a client's input.
class StoreError : public std::runtime_error {
 public:
  explicit StoreError(const std::string& what) : std::runtime_error(what) {}
};

}  // namespace peelora::server
