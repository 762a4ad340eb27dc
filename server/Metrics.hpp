#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace peelora::server {

// The process's counters for GET /metrics, in the Prometheus text format (version 0.0.4), written
// by hand since no client library is packaged: requests by route and status, request latency
// histograms by route, store errors, open connections and the top-list cache's hits and misses.
// Thread-safe; the counters live as long as the process, as a scraper expects.
class Metrics {
 public:
  static void request(std::string_view route, int status, double seconds);
  static void storeError();
  static void topListLookup();
  static void topListMiss();
  // Where the open connections are counted; null: none are reported.
  static void setOpenConnections(std::function<std::size_t()> count);
  static std::string render();
};

}  // namespace peelora::server
