/*
 * Gathers lookups from many threads and answers them in batches on one thread. lookUp appends to a
 * shared list under the mutex; answerAll takes the whole list, runs one query for its distinct
 * keys and calls each lookup's answer, while new lookups collect for the next round.
 */
#include "server/store/postgres/PostgresPointsLookups.hpp"

#include <algorithm>
#include <future>

namespace peelora::server {

PostgresPointsLookups::PostgresPointsLookups(Query query)
    : query_(std::move(query)), thread_([this] { answerAll(); }) {}

PostgresPointsLookups::~PostgresPointsLookups() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  asked_.notify_one();
  thread_.join();
}

void PostgresPointsLookups::lookUp(int64_t userId, int64_t week, Answer answer) {
  bool first = false;
  {
    std::lock_guard lock(mutex_);
    // Only the lookup that finds the list empty needs to wake the thread, which sleeps only while
    // the list is empty.
    first = waiting_.empty();
    waiting_.push_back({Key{week, userId}, std::this_thread::get_id(), std::move(answer)});
  }
  if (first) asked_.notify_one();
}

int64_t PostgresPointsLookups::points(int64_t userId, int64_t week) {
  std::promise<int64_t> answered;
  // Capturing the local promise by reference works because this method blocks until the answer has
  // come.
  lookUp(userId, week, [&answered](int64_t points, std::exception_ptr failure) {
    if (failure) {
      answered.set_exception(failure);
    } else {
      answered.set_value(points);
    }
  });
  return answered.get_future().get();
}

void PostgresPointsLookups::answerAll() {
  std::vector<Lookup> gathered;
  std::vector<Key> keys;
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      asked_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
      if (waiting_.empty()) return;  // stopping, with nothing left to answer
      // Swapping keeps the lock short and lets both lists reuse their buffers.
      gathered.swap(waiting_);
    }
    keys.clear();
    for (const Lookup& lookup : gathered) keys.push_back(lookup.key);
    // unique removes only neighbouring duplicates, so the keys must be sorted first.
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    std::map<Key, int64_t> points;
    std::exception_ptr failure;
    try {
      points = query_(keys);
    } catch (...) {
      // The map stays empty on failure, so each lookup of this batch gets 0 together with the
      // exception.
      failure = std::current_exception();
    }
    // Stable: the lookups of one thread keep the order they were asked in.
    std::stable_sort(gathered.begin(), gathered.end(),
                     [](const Lookup& a, const Lookup& b) { return a.asker < b.asker; });
    for (Lookup& lookup : gathered) {
      auto found = points.find(lookup.key);
      try {
        lookup.answer(found == points.end() ? 0 : found->second, failure);
      } catch (...) {
        // An answer reports its own failures; this thread goes on answering the others.
      }
    }
    gathered.clear();
  }
}

}  // namespace peelora::server
