/*
 * Works out how many connections fit under the process's open-file limit, and reads or raises that
 * limit.
 */
#include "server/http/ConnectionCap.hpp"

#include <sys/resource.h>

#include <algorithm>

namespace peelora::server {

std::size_t ConnectionCap::forDescriptorLimit(std::size_t configured, std::uint64_t descriptorLimit) {
  // With a limit of 1,024 the reserve is 128, so a configured 10,000 becomes 896.
  std::uint64_t reserve = std::max<std::uint64_t>(64, descriptorLimit / 8);
  // A limit of 64 or less still leaves one connection.
  std::uint64_t available = descriptorLimit > reserve ? descriptorLimit - reserve : 1;
  return static_cast<std::size_t>(std::min<std::uint64_t>(std::max<std::size_t>(configured, 1), available));
}

std::uint64_t ConnectionCap::descriptorLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return UINT64_MAX;
  return limit.rlim_cur;
}

std::uint64_t ConnectionCap::raiseDescriptorLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    // A failure needs no handling: the limit is read again below.
    setrlimit(RLIMIT_NOFILE, &limit);
  }
  return descriptorLimit();
}

}  // namespace peelora::server
