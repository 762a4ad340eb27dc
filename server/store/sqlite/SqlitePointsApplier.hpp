#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server/store/sqlite/SqliteConnection.hpp"
#include "server/store/sqlite/SqlitePendingPoints.hpp"
#include "server/store/sqlite/SqlitePointsLog.hpp"
#include "server/store/sqlite/SqliteWriter.hpp"

namespace peelora::server {

// Brings the points log's records into the SQLite file on the writer's thread, as the writer's
// feed: each transaction takes up to MAX_RECORDS_PER_TRANSACTION records, writes each touched
// (player, day) and (player, week) once with the state of its last record, in key order, and
// stores the last record's sequence number in the same transaction. Records gather until there
// are MIN_RECORDS_PER_TRANSACTION of them or the oldest has waited MAX_APPLY_DELAY (unless a
// reader hurries them on): a page that several records touch is then written once, and the
// file's own log and its copies to disk, which compete with the points log's flushes for the
// disk, carry fewer pages a write.
class SqlitePointsApplier final : public SqliteWriter::Feed {
 public:
  // Bounds how long one transaction keeps the other writes waiting.
  static constexpr uint64_t MAX_RECORDS_PER_TRANSACTION = 16384;
  // At a million players a record cost the writer 31 us and 2.2 pages of the file's log in
  // transactions of 1,600 records, 27 us and 1.7 pages in 4,096, 20 us and 0.8 pages in 16,384:
  // records gather to a full transaction, or for three seconds when they come slower. (After
  // one second, the 90/10 mix's 2,400-3,500 writes a second came in transactions of that many,
  // each touching most of the week's leaves again: 14-16 KB written to the file's log and the
  // file a write, against 7-10 KB after three seconds.)
  static constexpr uint64_t MIN_RECORDS_PER_TRANSACTION = MAX_RECORDS_PER_TRANSACTION;
  static constexpr std::chrono::milliseconds MAX_APPLY_DELAY{3000};

  // walPath: the writer's write-ahead log, flushed before a finished segment of the points log
  // is removed.
  SqlitePointsApplier(SqlitePointsLog& log, SqlitePendingPoints& pending, std::string walPath);
  // Removes the segments whose removal is still due.
  ~SqlitePointsApplier() override;
  SqlitePointsApplier(const SqlitePointsApplier&) = delete;
  SqlitePointsApplier& operator=(const SqlitePointsApplier&) = delete;

  // The sequence number of the last record applied to the file.
  static uint64_t appliedSeq(SqliteConnection& connection);
  // Writes the records' outcome into the open transaction (also at start, for the records replayed).
  static void write(SqliteConnection& connection, const std::vector<PointsRecord>& records);

  uint64_t position() override;
  uint64_t nextTarget() override;
  void apply(SqliteConnection& connection, uint64_t target) override;
  void committed(uint64_t target) override;
  bool waiting() override;
  bool drained() override;
  // Applies what is logged without waiting for more (a reader waits for it).
  void hurry();

 private:
  // Flushes the write-ahead log and removes the finished segments applied up to the number
  // given, on a thread of its own: at a million players the flush took the writer 0.2-0.7 s
  // a segment, time its next transaction waited for.
  void removeLoop();
  void flushAndRemove(uint64_t appliedSeq);

  SqlitePointsLog& log_;
  SqlitePendingPoints& pending_;
  std::string walPath_;
  std::vector<PointsRecord> records_;  // of the open transaction
  std::chrono::steady_clock::time_point lastApplied_ = std::chrono::steady_clock::now();  // writer's thread
  std::atomic<bool> hurried_{false};
  std::mutex removeMutex_;
  std::condition_variable removeWake_;
  uint64_t removeThrough_ = 0;  // segments done by this number await removal (0: none)
  bool stopping_ = false;
  std::thread remover_;
};

}  // namespace peelora::server
