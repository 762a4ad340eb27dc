#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server/store/sqlite/SqlitePointsRecord.hpp"

namespace peelora::server {

// The append-only log of point writes in front of the SQLite file. A point write is durable once
// its record is in this log and the log is flushed (fdatasync); the SQLite writer applies the
// records later, in large transactions, and stores the sequence number of the last one it applied
// in the same transaction. Writers hand a record over and wait; a flushing thread writes everything
// handed over meanwhile and flushes it once, so one flush answers many writes. FLUSHERS threads
// take turns, so that the next group is written while the flush of the one before is in flight:
// a flush's time is mostly waiting (for the disk, and on a busy machine for a processor after it).
//
// The log lives in segment files beside the database, "<database>-points-<first sequence number>",
// each SEGMENT_BYTES long; the log ends at the first record of zeros. A segment is removed only once every record in it is applied and the
// SQLite file holds them durably. A lock file "<database>-points.lock" keeps a second process off
// the log (see open()).
//
// Records appended and not yet applied are also kept in memory for the writer (at most
// MAX_UNAPPLIED: an append waits while the writer is that far behind).
class SqlitePointsLog {
 public:
  // 50,000 records (4 MB, two seconds of writes at 25,000 a second). A segment is written full
  // of zeros before it is used (on a thread of its own, while the one before it fills), so that
  // flushing a record changes no file size and the flush is one of data alone.
  static constexpr int64_t SEGMENT_BYTES = 50000 * static_cast<int64_t>(PointsRecord::BYTES);
  static constexpr size_t MAX_UNAPPLIED = 131072;
  static constexpr int FLUSHERS = 2;

  // What the segments on disk hold after appliedSeq; lastSeq is the last valid record's sequence
  // number, or appliedSeq when there is none.
  struct Recovered {
    std::vector<PointsRecord> records;
    uint64_t lastSeq = 0;
  };
  // Reads every segment of the database. A damaged or cut-off record at the end of the log is a
  // write that was never answered and is left out (with a warning in the server log). Throws
  // StoreError naming the file and place when a damaged record or a missing range is followed by
  // records after appliedSeq: those may have been answered, so nothing is dropped.
  static Recovered recover(const std::string& databasePath, uint64_t appliedSeq);

  // Takes the log's lock; false when another process holds it.
  static bool lock(const std::string& databasePath, int& lockFile);

  // Removes the old segments (their records must be durable in SQLite) and starts a new one at
  // nextSeq. lockFile: from lock(), closed by the destructor.
  SqlitePointsLog(const std::string& databasePath, uint64_t nextSeq, int lockFile);
  // Flushes what was handed over, then stops.
  ~SqlitePointsLog();
  SqlitePointsLog(const SqlitePointsLog&) = delete;
  SqlitePointsLog& operator=(const SqlitePointsLog&) = delete;

  // Called after each append, outside the log's lock, with the number of records not yet applied.
  void onAppend(std::function<void(size_t unapplied)> appended);

  // Waits while MAX_UNAPPLIED records wait for the writer.
  void awaitRoom();
  // Gives the record the next sequence number and hands it to the flushing thread; returns the
  // number. Throws StoreError once a flush has failed.
  uint64_t append(PointsRecord record);
  // Until the record with this number is on disk; throws StoreError when its flush failed.
  void awaitDurable(uint64_t seq);
  // Calls done once the record with this number is on disk (failure null) or its flush failed:
  // on a flushing thread, or at once on this one when that is already known. done must not wait
  // for the log nor throw; it holds up the flush of later records while it runs.
  using Durable = std::function<void(std::exception_ptr failure)>;
  void whenDurable(uint64_t seq, Durable done);
  uint64_t appendedSeq();

  // ---- for the applier (the SQLite writer's thread)
  uint64_t appliedSeq();
  // The records after appliedSeq up to upTo, oldest first, at most limit of them.
  std::vector<PointsRecord> unapplied(uint64_t upTo, size_t limit);
  // The records up to seq are committed in SQLite.
  void markApplied(uint64_t seq);
  // Until every record appended up to now is applied.
  void awaitAppliedNow();
  // Whether a finished segment holds only records up to seq; removeSegmentsThrough(seq) removes
  // those once SQLite holds them durably.
  bool segmentDoneBy(uint64_t seq);
  void removeSegmentsThrough(uint64_t seq);

 private:
  struct Segment {
    std::string path;
    uint64_t lastSeq;
  };
  // A segment's file, open while a thread may still flush it.
  struct OpenSegment {
    explicit OpenSegment(int descriptor) : fd(descriptor) {}
    ~OpenSegment();
    OpenSegment(const OpenSegment&) = delete;
    OpenSegment& operator=(const OpenSegment&) = delete;
    int fd;
  };

  void flushLoop();
  // Writes and flushes one group of encoded records; false with failure_ set when it failed.
  bool writeOut(const std::vector<unsigned char>& bytes);
  bool startNextSegment();
  // The spare segment of zeros: written now, or on a thread of its own.
  void prepareSpare();
  void startSpare();
  // Renames the spare to the segment starting at firstSeq and writes from there.
  void openSegment(uint64_t firstSeq);
  void fail(const std::string& reason);
  // The failure given to whenDurable's callers, once failure_ is set.
  std::exception_ptr notDurable();

  std::string databasePath_;
  int lockFile_ = -1;
  std::function<void(size_t)> appended_;

  std::mutex mutex_;
  std::condition_variable flushWake_;
  // A thread's wait for its record, shared so that it outlives a wake-up given after mutex_ is let go.
  struct DurableWaiter {
    std::condition_variable flushed;
  };
  std::multimap<uint64_t, std::shared_ptr<DurableWaiter>> durableWaiters_;  // by the record each waits for
  std::multimap<uint64_t, Durable> durableCalls_;                            // the same for whenDurable
  std::condition_variable appliedWake_;
  std::vector<unsigned char> buffer_;  // encoded records not yet written
  uint64_t bufferLastSeq_ = 0;
  uint64_t appendedSeq_ = 0;
  uint64_t durableSeq_ = 0;
  uint64_t appliedSeq_ = 0;
  std::deque<PointsRecord> unapplied_;
  std::atomic<size_t> unappliedCount_{0};  // unapplied_.size(), for a look without the lock
  std::vector<Segment> finished_;
  std::string failure_;
  bool stopping_ = false;

  // The log's end, under writeMutex_ (the flushing thread writing now).
  std::mutex writeMutex_;
  bool broken_ = false;
  std::shared_ptr<OpenSegment> segment_;
  std::string segmentPath_;
  uint64_t segmentFirstSeq_ = 0;
  int64_t segmentBytes_ = 0;
  std::thread spareMaker_;
  std::string spareFailure_;  // written by spareMaker_ before it ends

  std::vector<std::thread> flushers_;
};

}  // namespace peelora::server
