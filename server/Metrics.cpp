#include "server/Metrics.hpp"

#include <array>
#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>
#include <utility>

namespace peelora::server {

namespace {

// Upper bounds in seconds, from a cached read to a stalled write.
constexpr std::array<double, 12> BUCKETS = {0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025, 0.05, 0.1, 0.25, 0.5, 1, 5};

struct Histogram {
  std::array<unsigned long long, BUCKETS.size()> buckets{};
  unsigned long long count = 0;
  double sum = 0;
};

struct State {
  std::mutex mutex;
  std::map<std::pair<std::string, int>, unsigned long long> requests;
  std::map<std::string, Histogram> latency;
  std::function<std::size_t()> openConnections;
};

State& state() {
  static State s;
  return s;
}
std::atomic<unsigned long long> storeErrors{0};
std::atomic<unsigned long long> topListLookups{0};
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
  State& s = state();
  std::lock_guard lock(s.mutex);
  ++s.requests[{std::string(route), status}];
  Histogram& histogram = s.latency[std::string(route)];
  for (std::size_t i = 0; i < BUCKETS.size(); ++i) {
    if (seconds <= BUCKETS[i]) ++histogram.buckets[i];
  }
  ++histogram.count;
  histogram.sum += seconds;
}

void Metrics::storeError() { ++storeErrors; }
void Metrics::topListLookup() { ++topListLookups; }
void Metrics::topListMiss() { ++topListMisses; }

void Metrics::setOpenConnections(std::function<std::size_t()> count) {
  State& s = state();
  std::lock_guard lock(s.mutex);
  s.openConnections = std::move(count);
}

std::string Metrics::render() {
  State& s = state();
  std::string out;
  std::lock_guard lock(s.mutex);
  // Route labels are the router's fixed names, never a client's path, so they need no escaping.
  header(out, "peelora_http_requests_total", "counter", "Requests answered, by route and status.");
  for (const auto& [key, count] : s.requests) {
    out += "peelora_http_requests_total{route=\"" + key.first + "\",status=\"" + std::to_string(key.second) + "\"} " +
           std::to_string(count) + "\n";
  }
  header(out, "peelora_http_request_duration_seconds", "histogram", "Time from request to answer, by route.");
  for (const auto& [route, histogram] : s.latency) {
    const std::string prefix = "peelora_http_request_duration_seconds";
    for (std::size_t i = 0; i < BUCKETS.size(); ++i) {
      out += prefix + "_bucket{route=\"" + route + "\",le=\"" + number(BUCKETS[i]) + "\"} " +
             std::to_string(histogram.buckets[i]) + "\n";
    }
    out += prefix + "_bucket{route=\"" + route + "\",le=\"+Inf\"} " + std::to_string(histogram.count) + "\n";
    out += prefix + "_sum{route=\"" + route + "\"} " + number(histogram.sum) + "\n";
    out += prefix + "_count{route=\"" + route + "\"} " + std::to_string(histogram.count) + "\n";
  }
  header(out, "peelora_store_errors_total", "counter", "Requests that failed because the database did.");
  out += "peelora_store_errors_total " + std::to_string(storeErrors.load()) + "\n";
  header(out, "peelora_open_connections", "gauge", "HTTP connections open now.");
  out += "peelora_open_connections " + std::to_string(s.openConnections ? s.openConnections() : 0) + "\n";
  const unsigned long long lookups = topListLookups.load();
  const unsigned long long misses = topListMisses.load();
  header(out, "peelora_top_list_cache_hits_total", "counter", "Top lists served from memory.");
  out += "peelora_top_list_cache_hits_total " + std::to_string(lookups > misses ? lookups - misses : 0) + "\n";
  header(out, "peelora_top_list_cache_misses_total", "counter", "Top lists built from the database.");
  out += "peelora_top_list_cache_misses_total " + std::to_string(misses) + "\n";
  return out;
}

}  // namespace peelora::server
