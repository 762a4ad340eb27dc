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
    first = waiting_.empty();
    waiting_.emplace_back(Key{week, userId}, std::move(answer));
  }
  if (first) asked_.notify_one();
}

int64_t PostgresPointsLookups::points(int64_t userId, int64_t week) {
  std::promise<int64_t> answered;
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
  std::vector<std::pair<Key, Answer>> gathered;
  std::vector<Key> keys;
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      asked_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
      if (waiting_.empty()) return;  // stopping, with nothing left to answer
      gathered.swap(waiting_);
    }
    keys.clear();
    for (const auto& [key, answer] : gathered) keys.push_back(key);
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    std::map<Key, int64_t> points;
    std::exception_ptr failure;
    try {
      points = query_(keys);
    } catch (...) {
      failure = std::current_exception();
    }
    for (auto& [key, answer] : gathered) {
      auto found = points.find(key);
      try {
        answer(found == points.end() ? 0 : found->second, failure);
      } catch (...) {
        // An answer reports its own failures; this thread goes on answering the others.
      }
    }
    gathered.clear();
  }
}

}  // namespace peelora::server
