#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "server/store/sqlite/SqliteConnection.hpp"

namespace peelora::server {

// Copies the write-ahead log back into the database file on a thread of its own, so that the
// writer's commits do not stop for a checkpoint (SQLite's automatic one runs inside a commit).
// PASSIVE checkpoints neither block the writer nor wait for readers.
//
// The log only starts again from its beginning when a write begins with every page of it
// copied, which a checkpoint running beside a busy writer never achieves: under steady writes
// the log would grow without end (and every read would search a longer log). So once the log is
// long and a pass has caught up to a small remainder, the writer is asked to copy that remainder
// itself between two transactions (finishBetweenWrites), after which its next write restarts the log.
// A transaction of point records takes longer to gather than a pass takes to copy the one before
// it, so from that length on the writer's next transaction waits for the pass in flight.
class SqliteCheckpointer {
 public:
  // A pass runs once the log has grown by this many pages since the last one. At a million
  // players a batch of the points log rewrites most of the same leaves (some 12,000 pages), so a
  // pass after each batch copies them again each time (0.5 pages a record), where a pass once the
  // log is long enough to start again copied 0.2-0.27; but that copy came in bursts, behind which
  // the points log's flushes waited, and the mixed load's slowest answers grew by 50-100 ms.
  static constexpr int WAL_PAGES_BEFORE_CHECKPOINT = 4000;
  // From this log length on, the log is brought back to its beginning. Each restart pauses the
  // writer for its last copy and two flushes. A point record applied at a million players adds
  // about one page to the log (in full transactions; more in small ones), so at 25,000 records a
  // second this length asks for a restart about once a second, where 4,000 pages asked for several.
  static constexpr int WAL_PAGES_BEFORE_RESTART = 32768;
  // The writer copies at most about this many pages itself (a short pause of its commits).
  static constexpr int PAGES_LEFT_TO_WRITER = 256;

  explicit SqliteCheckpointer(const std::string& path);
  ~SqliteCheckpointer();
  SqliteCheckpointer(const SqliteCheckpointer&) = delete;
  SqliteCheckpointer& operator=(const SqliteCheckpointer&) = delete;

  // From the writer's commit hook: the log has grown to this many pages.
  void walGrew(int pages);
  // On the writer's thread between two transactions, with the writer's connection.
  void finishBetweenWrites(SqliteConnection& writer);

 private:
  void loop();

  std::unique_ptr<SqliteConnection> connection_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool due_ = false;
  bool stopping_ = false;
  int pagesAtLastPass_ = 0;  // writer's thread only (walGrew)
  int walPages_ = 0;         // the log's length after the last commit; writer's thread only
  bool passing_ = false;     // a pass is running
  std::condition_variable passed_;
  std::atomic<bool> writerToFinish_{false};
  std::thread thread_;
};

}  // namespace peelora::server
