/*
 * Appends point records to preallocated segment files and reports when they are on disk. append()
 * numbers a record and puts it in a buffer; flusher threads take turns writing the buffer out,
 * flush in parallel, then advance durableSeq_ and wake those waiting. Records also stay in memory
 * until markApplied() says the database has them, after which finished segments can be removed. At
 * start recover() must run, and its records must reach the database, before the constructor
 * deletes the old segments. mutex_ guards the counters and queues, writeMutex_ the order of
 * writes; where both are held, writeMutex_ is taken first.
 */
#include "server/store/sqlite/SqlitePointsLog.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "server/ServerLog.hpp"
#include "server/store/StoreError.hpp"
#include "server/store/sqlite/SqlitePacedSync.hpp"

namespace peelora::server {

namespace {

namespace fs = std::filesystem;

// The largest uint64_t has 20 digits, so segment names have a fixed length that segmentsOf() can
// check.
constexpr size_t SEQ_DIGITS = 20;

// Call it right after the failing call, before anything else can change errno.
std::string systemError() { return std::strerror(errno); }

fs::path directoryOf(const std::string& databasePath) {
  fs::path parent = fs::path(databasePath).parent_path();
  // A bare file name has no parent path, and the current directory is meant then.
  return parent.empty() ? fs::path(".") : parent;
}

std::string segmentPrefix(const std::string& databasePath) {
  return fs::path(databasePath).filename().string() + "-points-";
}

// The next segment, written full of zeros ahead of time.
std::string spareSegmentPath(const std::string& databasePath) {
  // The ending "next" is not 20 digits, so segmentsOf() passes the spare over and recovery does
  // not read it.
  return (directoryOf(databasePath) / (segmentPrefix(databasePath) + "next")).string();
}

std::string segmentPath(const std::string& databasePath, uint64_t firstSeq) {
  char digits[SEQ_DIGITS + 1];
  // Padded with zeros: record 4097 gives sixteen zeros followed by 4097.
  std::snprintf(digits, sizeof digits, "%020llu", static_cast<unsigned long long>(firstSeq));
  return (directoryOf(databasePath) / (segmentPrefix(databasePath) + digits)).string();
}

struct SegmentFile {
  uint64_t firstSeq;
  std::string path;
};

// The database's segments, oldest first.
std::vector<SegmentFile> segmentsOf(const std::string& databasePath) {
  std::vector<SegmentFile> segments;
  std::string prefix = segmentPrefix(databasePath);
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(directoryOf(databasePath), error)) {
    std::string name = entry.path().filename().string();
    // The exact length and prefix keep out the database itself, its lock file and the spare.
    if (name.size() != prefix.size() + SEQ_DIGITS || name.compare(0, prefix.size(), prefix) != 0) continue;
    std::string digits = name.substr(prefix.size());
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) continue;
    segments.push_back({std::stoull(digits), entry.path().string()});
  }
  if (error) throw StoreError("cannot list the points log beside " + databasePath + ": " + error.message());
  // Directory entries come in no particular order, while recovery needs the segments by record
  // number.
  std::sort(segments.begin(), segments.end(),
            [](const SegmentFile& a, const SegmentFile& b) { return a.firstSeq < b.firstSeq; });
  return segments;
}

std::vector<unsigned char> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw StoreError("cannot read the points log " + path + ": " + systemError());
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Flushing a file does not cover its name; a rename is on disk for certain once the directory has
// been flushed.
void syncDirectory(const fs::path& directory) {
  int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) throw StoreError("cannot open " + directory.string() + ": " + systemError());
  int synced = fsync(fd);
  std::string reason = systemError();
  close(fd);
  if (synced != 0) throw StoreError("cannot flush " + directory.string() + ": " + reason);
}

}  // namespace

// Reads the segments in order and returns the intact records after appliedSeq. The scan goes on
// past the first break, because what follows decides its meaning: with no newer intact record
// behind it, it is the end of the log; otherwise the start is refused.
SqlitePointsLog::Recovered SqlitePointsLog::recover(const std::string& databasePath, uint64_t appliedSeq) {
  Recovered recovered;
  recovered.lastSeq = appliedSeq;
  // The first place where the log stops being a gapless run of intact records.
  std::optional<std::string> damage;
  bool cleanEnd = false;  // the place is where the zeros of an unused part begin
  uint64_t expected = appliedSeq + 1;
  bool first = true;
  for (const SegmentFile& segment : segmentsOf(databasePath)) {
    std::vector<unsigned char> bytes = readFile(segment.path);
    // The first segment may begin with records already applied: with 100 applied, a start at 81 is
    // accepted and one at 102 is a gap, as 101 is missing. Later segments must begin exactly at
    // the number due.
    if (!damage && (first ? segment.firstSeq > expected : segment.firstSeq != expected)) {
      damage = segment.path + " starts at record " + std::to_string(segment.firstSeq) + " where record " +
               std::to_string(expected) + " was due";
    }
    first = false;
    // Goes back to the segment's own first number, so records that are already applied are checked
    // for gaps too.
    if (!damage) expected = segment.firstSeq;
    for (size_t offset = 0; offset < bytes.size(); offset += PointsRecord::BYTES) {
      std::optional<PointsRecord> record;
      // A remainder shorter than a record cannot be decoded and counts as no record.
      if (bytes.size() - offset >= PointsRecord::BYTES) record = PointsRecord::decode(&bytes[offset]);
      if (damage) {
        if (record && record->seq > appliedSeq) {
          throw StoreError("the points log is damaged (" + *damage + ") and record " + std::to_string(record->seq) +
                           " in " + segment.path +
                           " follows it; the server does not start so that no confirmed write is lost. Keep the "
                           "files, then move the damaged segment and those after it aside to start without them");
        }
        continue;
      }
      if (!record || record->seq != expected) {
        size_t end = std::min(bytes.size(), offset + PointsRecord::BYTES);
        // Segments are filled with zeros beforehand, so a slot of zeros is the normal end of what
        // was written and needs no warning.
        cleanEnd = !record && std::all_of(bytes.begin() + offset, bytes.begin() + end, [](unsigned char b) { return b == 0; });
        damage = segment.path + " at byte " + std::to_string(offset) +
                 (record ? " holds record " + std::to_string(record->seq) + " where record " +
                               std::to_string(expected) + " was due"
                         : " holds no intact record");
        continue;
      }
      ++expected;
      // lastSeq starts at appliedSeq, and older records still in the segment must not lower it.
      recovered.lastSeq = std::max(recovered.lastSeq, record->seq);
      if (record->seq > appliedSeq) recovered.records.push_back(*record);
    }
  }
  if (damage && !cleanEnd) {
    ServerLog::warning("points log: the end of the log is incomplete (" + *damage +
                       "): a write cut off before it was confirmed, left out");
  }
  return recovered;
}

// Returns false when the lock is held elsewhere and throws on other failures. lockFile is set on
// success alone; the lock lasts as long as that descriptor is open, and the log closes it in its
// destructor.
bool SqlitePointsLog::lock(const std::string& databasePath, int& lockFile) {
  std::string path = databasePath + "-points.lock";
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) throw StoreError("cannot open " + path + ": " + systemError());
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // errno is examined before close() can overwrite it.
    bool held = errno == EWOULDBLOCK;
    std::string reason = systemError();
    close(fd);
    if (held) return false;
    throw StoreError("cannot lock " + path + ": " + reason);
  }
  lockFile = fd;
  return true;
}

// nextSeq must be at least 1, since the counters start one below it. The order matters:
// openSegment() renames the spare, so one must be prepared first, and the flushers start once the
// segment and counters are set.
SqlitePointsLog::SqlitePointsLog(const std::string& databasePath, uint64_t nextSeq, int lockFile)
    : databasePath_(databasePath), lockFile_(lockFile) {
  for (const SegmentFile& segment : segmentsOf(databasePath)) {
    // Leftover segments would collide with the new numbering at the next recovery.
    if (unlink(segment.path.c_str()) != 0) throw StoreError("cannot remove " + segment.path + ": " + systemError());
  }
  prepareSpare();
  openSegment(nextSeq);
  // Nothing is outstanding yet: with nextSeq 101, the counters all stand at 100.
  appendedSeq_ = durableSeq_ = appliedSeq_ = bufferLastSeq_ = nextSeq - 1;
  for (int i = 0; i < FLUSHERS; ++i) flushers_.emplace_back([this] { flushLoop(); });
}

SqlitePointsLog::~SqlitePointsLog() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  flushWake_.notify_all();
  // The flushers write out what is still in the buffer before they return.
  for (std::thread& flusher : flushers_) flusher.join();
  if (spareMaker_.joinable()) spareMaker_.join();
  // Closed after the threads have ended, so that another process cannot take over the log while
  // this one still writes.
  if (lockFile_ >= 0) close(lockFile_);
}

// append() reads the callback without a lock, so set it before the first append.
void SqlitePointsLog::onAppend(std::function<void(size_t unapplied)> appended) { appended_ = std::move(appended); }

// Writing real zeros gives the file its size and blocks in advance, so later flushes of records
// need not wait for the file to grow. An earlier spare is truncated and written anew.
void SqlitePointsLog::prepareSpare() {
  std::string path = spareSegmentPath(databasePath_);
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) throw StoreError("cannot create " + path + ": " + systemError());
  std::vector<unsigned char> zeros(1 << 20);
  for (int64_t written = 0; written < SEGMENT_BYTES;) {
    size_t chunk = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(zeros.size()), SEGMENT_BYTES - written));
    ssize_t n = write(fd, zeros.data(), chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      std::string reason = systemError();
      close(fd);
      throw StoreError("cannot write " + path + ": " + reason);
    }
    // write() may take less than asked for; the loop goes on from what was written.
    written += n;
  }
  // Its 4 MB go out in pieces, so that the flushes of the segment in use meanwhile do not wait
  // behind all of them.
  SqlitePacedSync::writeBack(fd);
  int synced = fdatasync(fd);
  std::string reason = systemError();
  close(fd);
  if (synced != 0) throw StoreError("cannot flush " + path + ": " + reason);
}

// The thread leaves an error in spareFailure_ instead of throwing, which would end the process.
// openSegment() reads it after joining, so it needs no lock.
void SqlitePointsLog::startSpare() {
  spareFailure_.clear();
  spareMaker_ = std::thread([this] {
    try {
      prepareSpare();
    } catch (const StoreError& error) {
      spareFailure_ = error.what();
    }
  });
}

void SqlitePointsLog::openSegment(uint64_t firstSeq) {
  // The spare must be finished before it is renamed, and startSpare() below may not assign to a
  // thread that is still joinable.
  if (spareMaker_.joinable()) spareMaker_.join();
  // A spare that could not be made is reported here, when it is needed, not when it failed.
  if (!spareFailure_.empty()) throw StoreError(spareFailure_);
  std::string path = segmentPath(databasePath_, firstSeq);
  if (rename(spareSegmentPath(databasePath_).c_str(), path.c_str()) != 0) {
    throw StoreError("cannot start the points log " + path + ": " + systemError());
  }
  // The new name must survive a power cut too.
  syncDirectory(directoryOf(databasePath_));
  int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) throw StoreError("cannot open the points log " + path + ": " + systemError());
  // Shared, so that a flusher still flushing the previous segment keeps its descriptor open; the
  // last holder closes it.
  segment_ = std::make_shared<OpenSegment>(fd);
  segmentPath_ = path;
  segmentFirstSeq_ = firstSeq;
  segmentBytes_ = 0;
  startSpare();
}

void SqlitePointsLog::awaitRoom() {
  // A quick look without the lock; the count may be slightly out of date, and the wait below tests
  // the real size. append() does not test the limit itself, so writers call this first, and
  // several at once can go a little over it.
  if (unappliedCount_.load(std::memory_order_relaxed) < MAX_UNAPPLIED) return;
  std::unique_lock lock(mutex_);
  appliedWake_.wait(lock, [this] { return unapplied_.size() < MAX_UNAPPLIED; });
}

// Returns as soon as the record is in the buffer. It is not on disk yet: awaitDurable() or
// whenDurable() tells when it is.
uint64_t SqlitePointsLog::append(PointsRecord record) {
  size_t backlog = 0;
  {
    // The number, the buffer and the unapplied list change under one lock, so the three keep the
    // same order.
    std::lock_guard lock(mutex_);
    if (!failure_.empty()) throw StoreError("the points log cannot be written: " + failure_);
    record.seq = ++appendedSeq_;
    PointsRecord::Bytes bytes = record.encode();
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
    bufferLastSeq_ = record.seq;
    unapplied_.push_back(record);
    backlog = unapplied_.size();
    unappliedCount_.store(backlog, std::memory_order_relaxed);
  }
  flushWake_.notify_one();
  // Called without the lock, so the callback may use the log's other methods.
  if (appended_) appended_(backlog);
  return record.seq;
}

void SqlitePointsLog::awaitDurable(uint64_t seq) {
  std::unique_lock lock(mutex_);
  // A record flushed before a failure still counts as durable; the failure matters only for those
  // after it.
  if (durableSeq_ < seq && failure_.empty()) {
    // Each waiter is woken alone, when its record is on disk, not at every flush. A thread waits
    // for one record at a time, so its waiter serves all its writes.
    thread_local const std::shared_ptr<DurableWaiter> waiter = std::make_shared<DurableWaiter>();
    // Listed by sequence number, so flushLoop() can take the waiters that are due from the front:
    // with 5, 7 and 9 listed and 7 durable, it takes 5 and 7.
    auto waiting = durableWaiters_.emplace(seq, waiter);
    waiter->flushed.wait(lock, [&] { return durableSeq_ >= seq || !failure_.empty(); });
    // Not on disk: still listed (flushLoop() takes out exactly the records it made durable).
    if (durableSeq_ < seq) durableWaiters_.erase(waiting);
  }
  if (durableSeq_ < seq) throw StoreError("the write could not be made durable: " + failure_);
}

// done runs once, with null on success or the error on failure: at once on this thread if the
// outcome is known, otherwise on the thread that flushes the record or meets the failure.
void SqlitePointsLog::whenDurable(uint64_t seq, Durable done) {
  bool durable = false;
  {
    std::lock_guard lock(mutex_);
    durable = durableSeq_ >= seq;
    if (!durable && failure_.empty()) {
      durableCalls_.emplace(seq, std::move(done));
      return;
    }
  }
  // Outside the lock, since notDurable() takes mutex_ itself and done may call back into the log.
  done(durable ? nullptr : notDurable());
}

std::exception_ptr SqlitePointsLog::notDurable() {
  std::lock_guard lock(mutex_);
  return std::make_exception_ptr(StoreError("the write could not be made durable: " + failure_));
}

uint64_t SqlitePointsLog::appendedSeq() {
  std::lock_guard lock(mutex_);
  return appendedSeq_;
}

uint64_t SqlitePointsLog::appliedSeq() {
  std::lock_guard lock(mutex_);
  return appliedSeq_;
}

// Copies the oldest records first and stops at whichever bound comes first; the list itself is
// left for markApplied().
std::vector<PointsRecord> SqlitePointsLog::unapplied(uint64_t upTo, size_t limit) {
  std::lock_guard lock(mutex_);
  std::vector<PointsRecord> records;
  for (const PointsRecord& record : unapplied_) {
    if (record.seq > upTo || records.size() >= limit) break;
    records.push_back(record);
  }
  return records;
}

void SqlitePointsLog::markApplied(uint64_t seq) {
  {
    std::lock_guard lock(mutex_);
    while (!unapplied_.empty() && unapplied_.front().seq <= seq) unapplied_.pop_front();
    unappliedCount_.store(unapplied_.size(), std::memory_order_relaxed);
    // A lower number than before does not move the position back.
    appliedSeq_ = std::max(appliedSeq_, seq);
  }
  // Threads with two different conditions wait here, for room and for an applied position, so
  // waking a single one could pick the wrong one.
  appliedWake_.notify_all();
}

void SqlitePointsLog::awaitAppliedNow() {
  std::unique_lock lock(mutex_);
  // Fixed at the start, so records appended during the wait do not prolong it.
  uint64_t target = appendedSeq_;
  appliedWake_.wait(lock, [&] { return appliedSeq_ >= target; });
}

bool SqlitePointsLog::segmentDoneBy(uint64_t seq) {
  std::lock_guard lock(mutex_);
  // Segments finish in order, so looking at the oldest is enough.
  return !finished_.empty() && finished_.front().lastSeq <= seq;
}

void SqlitePointsLog::removeSegmentsThrough(uint64_t seq) {
  std::vector<std::string> removed;
  {
    std::lock_guard lock(mutex_);
    while (!finished_.empty() && finished_.front().lastSeq <= seq) {
      removed.push_back(finished_.front().path);
      finished_.erase(finished_.begin());
    }
  }
  // Deleted outside the lock, so that appends do not wait for the file system. A file that cannot
  // be deleted is no longer listed, and stays until the constructor clears old segments at a later
  // start.
  for (const std::string& path : removed) {
    if (unlink(path.c_str()) != 0) ServerLog::error("points log: cannot remove " + path + ": " + systemError());
  }
}

// The failure is final: nothing clears failure_, and append() refuses from then on. Call it
// without mutex_ held, as it takes it.
void SqlitePointsLog::fail(const std::string& reason) {
  ServerLog::error("points log: " + reason);
  std::multimap<uint64_t, Durable> calls;
  {
    std::lock_guard lock(mutex_);
    failure_ = reason;
    for (auto& [seq, waiter] : durableWaiters_) waiter->flushed.notify_one();
    // Moved out under the lock, so no callback is run twice, and run below without it.
    calls.swap(durableCalls_);
  }
  if (calls.empty()) return;
  std::exception_ptr failure = notDurable();
  for (auto& [seq, done] : calls) done(failure);
}

SqlitePointsLog::OpenSegment::~OpenSegment() { close(fd); }

// Called with writeMutex_ held, which guards the segment and its fill level. Bytes that do not fit
// are split: with room for 300 of 500, 300 go into this segment and 200 into the next.
bool SqlitePointsLog::writeOut(const std::vector<unsigned char>& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    // A full segment is replaced only when more bytes arrive, not at the moment it fills up.
    if (segmentBytes_ == SEGMENT_BYTES && !startNextSegment()) return false;
    size_t chunk = std::min(bytes.size() - done, static_cast<size_t>(SEGMENT_BYTES - segmentBytes_));
    for (size_t written = 0; written < chunk;) {
      // Written at an explicit offset; a partial write continues from where it stopped.
      ssize_t n = pwrite(segment_->fd, bytes.data() + done + written, chunk - written, segmentBytes_ + written);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        fail("cannot write " + segmentPath_ + ": " + systemError());
        return false;
      }
      written += static_cast<size_t>(n);
    }
    segmentBytes_ += static_cast<int64_t>(chunk);
    done += chunk;
  }
  return true;
}

bool SqlitePointsLog::startNextSegment() {
  // Later flushes cover the next segment only: this one is flushed whole first.
  if (fdatasync(segment_->fd) != 0) {
    fail("cannot flush " + segmentPath_ + ": " + systemError());
    return false;
  }
  // Relies on a segment holding a whole number of records. With 1000 to a segment and a first
  // number of 1, the last is 1000 and the next segment starts at 1001.
  uint64_t lastSeq = segmentFirstSeq_ + static_cast<uint64_t>(SEGMENT_BYTES / PointsRecord::BYTES) - 1;
  {
    std::lock_guard lock(mutex_);
    // From here the segment can be removed as soon as its last record is applied.
    finished_.push_back({segmentPath_, lastSeq});
  }
  try {
    openSegment(lastSeq + 1);
  } catch (const StoreError& error) {
    fail(error.what());
    return false;
  }
  return true;
}

// Each round takes the whole buffer, so records that arrive during a flush share a later one. The
// write happens under writeMutex_, the flush without it, which lets another thread write and flush
// meanwhile.
void SqlitePointsLog::flushLoop() {
  std::vector<unsigned char> writing;
  std::vector<std::shared_ptr<DurableWaiter>> woken;
  std::vector<Durable> calls;
  for (;;) {
    uint64_t last = 0;
    std::shared_ptr<OpenSegment> file;
    {
      // One thread at a time takes what was handed over and writes it at the log's end, in order.
      std::lock_guard ordered(writeMutex_);
      {
        // The wait keeps writeMutex_, so one flusher sleeps here while the others queue for that
        // mutex, and notify_one() reaches the right thread.
        std::unique_lock lock(mutex_);
        flushWake_.wait(lock, [this] { return stopping_ || !buffer_.empty(); });
        if (buffer_.empty()) return;  // stopping, and everything handed over is written
        // Hands over the records and leaves the emptied vector behind, so its memory is used
        // again.
        writing.swap(buffer_);
        last = bufferLastSeq_;
      }
      // After a failed write the file's end is unknown: nothing more is written to it.
      broken_ = broken_ || !writeOut(writing);
      writing.clear();
      if (broken_) continue;
      // Copied while writeMutex_ is held, because another flusher may move on to a new segment
      // during this flush. If the batch itself crossed into a new segment, startNextSegment() has
      // already flushed the earlier part.
      file = segment_;
    }
    // The flushes of several threads overlap. This one covers every record written before it
    // started, so all up to `last` are on disk when it returns.
    if (fdatasync(file->fd) != 0) {
      fail("cannot flush " + segmentPath_ + ": " + systemError());
      // broken_ belongs to writeMutex_, which was released before the flush.
      std::lock_guard ordered(writeMutex_);
      broken_ = true;
      continue;
    }
    {
      std::lock_guard lock(mutex_);
      // Flushes can end out of order: if the one up to 20 ends before the one up to 10, the
      // position stays at 20.
      durableSeq_ = std::max(durableSeq_, last);
      while (!durableWaiters_.empty() && durableWaiters_.begin()->first <= durableSeq_) {
        // The moved pointer keeps the waiter alive until it is notified, even if its thread has
        // gone on and ended.
        woken.push_back(std::move(durableWaiters_.begin()->second));
        durableWaiters_.erase(durableWaiters_.begin());
      }
      while (!durableCalls_.empty() && durableCalls_.begin()->first <= durableSeq_) {
        calls.push_back(std::move(durableCalls_.begin()->second));
        durableCalls_.erase(durableCalls_.begin());
      }
    }
    // Woken once the lock is let go, so that a waiter does not wake only to wait for it.
    for (const auto& waiter : woken) waiter->flushed.notify_one();
    woken.clear();
    // Runs on the flusher's thread with no lock held; a slow callback delays this thread's next
    // round.
    for (const Durable& done : calls) done(nullptr);
    calls.clear();
  }
}

}  // namespace peelora::server
