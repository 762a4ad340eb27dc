/*
 * Counts requests in one shard per thread and sums the shards when the metrics are rendered. A
 * thread's first count registers its shard in the process-wide State; later ones lock that shard
 * alone. render() takes State's mutex, then each shard's in turn, merges everything into ordered
 * maps and writes the text after the locks are released. Store errors and top-list misses are
 * single atomics outside the shards.
 */
#include "server/Metrics.hpp"

#include <array>
#include <atomic>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace peelora::server {

namespace {

// Upper bounds in seconds, from a cached read to a stalled write.
constexpr std::array<double, 12> BUCKETS = {0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025, 0.05, 0.1, 0.25, 0.5, 1, 5};

struct Histogram {
  // Cumulative from the start: buckets[i] holds all observations of at most BUCKETS[i] seconds, so
  // shards add up element by element and render() needs no running total.
  std::array<unsigned long long, BUCKETS.size()> buckets{};
  unsigned long long count = 0;
  double sum = 0;

  void add(const Histogram& other) {
    for (std::size_t i = 0; i < buckets.size(); ++i) buckets[i] += other.buckets[i];
    count += other.count;
    sum += other.sum;
  }
};

struct RouteCounts {
  std::map<int, unsigned long long> byStatus;
  Histogram latency;
};

// The counts of one thread: every request thread counts into its own, under a lock that only
// GET /metrics shares with it, so that requests on different threads never wait for each other.
struct Shard {
  std::mutex mutex;
  // The transparent comparison lets find() take a string_view, so a string is built only for a
  // route this thread has not counted before.
  std::map<std::string, RouteCounts, std::less<>> routes;
  unsigned long long topListLookups = 0;
};

struct State {
  // Locked before a shard's mutex where both are held. ownShard() releases it before its caller
  // locks the shard, so the order is never reversed.
  std::mutex mutex;  // the shards and openConnections
  std::vector<std::unique_ptr<Shard>> shards;  // kept for the life of the process, as the counts are
  std::function<std::size_t()> openConnections;
};

State& state() {
  static State s;
  return s;
}

Shard& ownShard() {
  // Runs once per thread. The raw pointer stays valid because shards are never removed and the
  // unique_ptr keeps each one in place when the vector grows; the counts of a finished thread
  // remain.
  thread_local Shard* own = [] {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.shards.push_back(std::make_unique<Shard>());
    return s.shards.back().get();
  }();
  return *own;
}

std::atomic<unsigned long long> storeErrors{0};
std::atomic<unsigned long long> topListMisses{0};

std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", value);
  return text;
}

void header(std::string& out, const char* name, const char* type, const char* help) {
  out += std::string("# HELP ") + name + " " + help + "\n# TYPE " + name + " " + type + "\n";
}

}  // namespace

void Metrics::request(std::string_view route, int status, double seconds) {
  Shard& shard = ownShard();
  std::lock_guard lock(shard.mutex);
  auto found = shard.routes.find(route);
  if (found == shard.routes.end()) found = shard.routes.emplace(std::string(route), RouteCounts{}).first;
  RouteCounts& counts = found->second;
  ++counts.byStatus[status];
  for (std::size_t i = 0; i < BUCKETS.size(); ++i) {
    // No break after the first match, as every larger bound counts too: 0.003 s raises the nine
    // buckets from 0.005 up, while 7 s raises none and shows only in count.
    if (seconds <= BUCKETS[i]) ++counts.latency.buckets[i];
  }
  ++counts.latency.count;
  counts.latency.sum += seconds;
}

void Metrics::storeError() { ++storeErrors; }
void Metrics::topListLookup() {
  Shard& shard = ownShard();
  std::lock_guard lock(shard.mutex);
  ++shard.topListLookups;
}
void Metrics::topListMiss() { ++topListMisses; }

void Metrics::setOpenConnections(std::function<std::size_t()> count) {
  State& s = state();
  std::lock_guard lock(s.mutex);
  s.openConnections = std::move(count);
}

std::string Metrics::render() {
  State& s = state();
  std::map<std::pair<std::string, int>, unsigned long long> requests;
  std::map<std::string, Histogram> latency;
  unsigned long long lookups = 0;
  std::size_t openConnections = 0;
  {
    std::lock_guard lock(s.mutex);
    for (const auto& shard : s.shards) {
      std::lock_guard shardLock(shard->mutex);
      for (const auto& [route, counts] : shard->routes) {
        for (const auto& [status, count] : counts.byStatus) requests[{route, status}] += count;
        latency[route].add(counts.latency);
      }
      lookups += shard->topListLookups;
    }
    // Called with State's mutex held, so once setOpenConnections() returns, the previous callback
    // is no longer running. The callback must not come back into setOpenConnections() or render(),
    // which would lock the same mutex again.
    openConnections = s.openConnections ? s.openConnections() : 0;
  }
  std::string out;
  // Route labels are the router's fixed names, never a client's path, so they need no escaping.
  header(out, "peelora_http_requests_total", "counter", "Requests answered, by route and status.");
  for (const auto& [key, count] : requests) {
    out += "peelora_http_requests_total{route=\"" + key.first + "\",status=\"" + std::to_string(key.second) + "\"} " +
           std::to_string(count) + "\n";
  }
  header(out, "peelora_http_request_duration_seconds", "histogram", "Time from request to answer, by route.");
  for (const auto& [route, histogram] : latency) {
    const std::string prefix = "peelora_http_request_duration_seconds";
    for (std::size_t i = 0; i < BUCKETS.size(); ++i) {
      out += prefix + "_bucket{route=\"" + route + "\",le=\"" + number(BUCKETS[i]) + "\"} " +
             std::to_string(histogram.buckets[i]) + "\n";
    }
    // The +Inf bucket is the count itself, which also covers observations above the last bound.
    out += prefix + "_bucket{route=\"" + route + "\",le=\"+Inf\"} " + std::to_string(histogram.count) + "\n";
    out += prefix + "_sum{route=\"" + route + "\"} " + number(histogram.sum) + "\n";
    out += prefix + "_count{route=\"" + route + "\"} " + std::to_string(histogram.count) + "\n";
  }
  header(out, "peelora_store_errors_total", "counter", "Requests that failed because the database did.");
  out += "peelora_store_errors_total " + std::to_string(storeErrors.load()) + "\n";
  header(out, "peelora_open_connections", "gauge", "HTTP connections open now.");
  out += "peelora_open_connections " + std::to_string(openConnections) + "\n";
  const unsigned long long misses = topListMisses.load();
  header(out, "peelora_top_list_cache_hits_total", "counter", "Top lists served from memory.");
  // Misses are read after the lookups were summed, so they can be ahead: 3 lookups and 4 misses
  // give 0 here instead of wrapping round to a huge unsigned number.
  out += "peelora_top_list_cache_hits_total " + std::to_string(lookups > misses ? lookups - misses : 0) + "\n";
  header(out, "peelora_top_list_cache_misses_total", "counter", "Top lists built from the database.");
  out += "peelora_top_list_cache_misses_total " + std::to_string(misses) + "\n";
  return out;
}

}  // namespace peelora::server
