#pragma once

#include <compare>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace peelora::server {

// Players' points in a week, looked up for many callers at once, like a group commit: one query
// runs at a time on a thread of its own, and the lookups asked while it runs are answered
// together by the next one. A query starts only after every lookup it answers was asked, so each
// answer holds at least every write committed before its lookup (a write answered by another
// server included); the database sees one query per gathering instead of one per lookup, and a
// caller that takes its answer through a callback waits for nothing.
class PostgresPointsLookups {
 public:
  struct Key {
    int64_t week;
    int64_t userId;
    auto operator<=>(const Key&) const = default;
  };
  // The points of the keys (sorted, each once) that have any; a key it leaves out has none. It
  // may throw: every lookup it was to answer then gets that failure.
  using Query = std::function<std::map<Key, int64_t>(const std::vector<Key>&)>;
  // The points, or the failure of the query (points are then 0).
  using Answer = std::function<void(int64_t points, std::exception_ptr failure)>;

  explicit PostgresPointsLookups(Query query);
  // Answers every lookup already asked, then stops.
  ~PostgresPointsLookups();
  PostgresPointsLookups(const PostgresPointsLookups&) = delete;
  PostgresPointsLookups& operator=(const PostgresPointsLookups&) = delete;

  // answer runs on the lookups' thread, so it must neither wait for another lookup nor throw
  // (what it throws is dropped). The answers of a query are given grouped by the thread that
  // asked, so that an answer handed back to its asking thread finds the ones after it already
  // there, and wakes that thread once for the group rather than once for each.
  void lookUp(int64_t userId, int64_t week, Answer answer);
  // Waits for the answer; throws the query's failure.
  int64_t points(int64_t userId, int64_t week);

 private:
  struct Lookup {
    Key key;
    // The thread that asked: the answers of one thread are given one after the other.
    std::thread::id asker;
    Answer answer;
  };

  void answerAll();

  const Query query_;
  std::mutex mutex_;
  std::condition_variable asked_;
  std::vector<Lookup> waiting_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace peelora::server
