#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "platform/net/BackendAddress.hpp"
#include "platform/net/HttpClient.hpp"

namespace peelora {

// Items waiting to be POSTed to a backend route as {"<listKey>": [items]}, kept in a file (one JSON
// item a line) until the backend has accepted them, so they survive a restart while it is down.
// At most maxItems wait; the oldest go first when more come. A batch the backend refuses as
// malformed (4xx) is dropped rather than retried forever; any other failure keeps it for the next
// flush. Flushes run on an interval on the queue's own timer thread and on request. Thread-safe.
// Always held by a shared_ptr (make it with create()): a reply that arrives after the queue is gone
// is ignored, and its items are still in the file for the next run.
class UploadQueue : public std::enable_shared_from_this<UploadQueue> {
 public:
  struct Options {
    std::shared_ptr<BackendAddress> address;
    std::string route;  // e.g. "/analytics"
    std::string listKey;
    std::string filePath;  // "" keeps the queue in memory only
    size_t maxItems = 1000;
    size_t batchSize = 100;
    // 0: no timer thread; every add() flushes instead (the browser build has no threads).
    std::chrono::milliseconds interval{30000};
  };

  static std::shared_ptr<UploadQueue> create(std::shared_ptr<HttpClient> http, Options options);
  UploadQueue(std::shared_ptr<HttpClient> http, Options options);
  ~UploadQueue();
  UploadQueue(const UploadQueue&) = delete;
  UploadQueue& operator=(const UploadQueue&) = delete;

  void add(nlohmann::json item);
  // Starts sending the next batch unless one is on its way; returns at once.
  void flush();
  // Sends what waits on the calling thread, for at most `budget` (at exit).
  void flushNow(std::chrono::milliseconds budget);
  // While paused nothing is sent (the items still wait).
  void setPaused(bool paused);
  size_t size() const;
  // True while no batch is on its way.
  bool idle() const;
  // Stops the timer; what waits stays in the file.
  void stop();

 private:
  // The body for the first `count` items; lastSeq is set to the sequence number of the last one.
  std::string batchBody(size_t count, uint64_t& lastSeq) const;
  // Applies the outcome of sending the items up to lastSeq; returns true when they are done with.
  bool settle(uint64_t lastSeq, const HttpResponse& response);
  void rewriteFile();
  // "" while the backend has no address.
  std::string url() const;
  void load();
  void timerLoop();

  std::shared_ptr<HttpClient> http_;
  Options options_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable landed_;
  struct Item {
    uint64_t seq;
    nlohmann::json value;
  };
  std::deque<Item> items_;
  uint64_t nextSeq_ = 1;
  bool inFlight_ = false;
  bool paused_ = false;
  bool stopping_ = false;
  std::thread timer_;
};

}  // namespace peelora
