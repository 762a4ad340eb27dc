#pragma once

#include <cstddef>
#include <cstdint>

namespace peelora::server {

// How many connections the server keeps open at once. Every connection holds a file descriptor,
// and the store, the log and the listening socket need some of their own, so the cap stays below
// the process's descriptor limit: at the cap the server still accepts (it closes an idle
// connection to make room) instead of failing accept() on a full table.
class ConnectionCap {
 public:
  // The configured cap, lowered to leave an eighth of the descriptors (at least 64) for the rest.
  static std::size_t forDescriptorLimit(std::size_t configured, std::uint64_t descriptorLimit);
  // The process's soft limit on open files.
  static std::uint64_t descriptorLimit();
  // Raises the soft limit to the hard limit (a start-up default of 1,024 would otherwise hold a
  // busy server to a thousand players); returns the limit now in force.
  static std::uint64_t raiseDescriptorLimit();
};

}  // namespace peelora::server
