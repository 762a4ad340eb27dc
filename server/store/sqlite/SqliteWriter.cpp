#include "server/store/sqlite/SqliteWriter.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>

#include "server/ServerLog.hpp"

#include "server/store/StoreError.hpp"

namespace peelora::server {

namespace {
// Bounds the time one transaction holds the write lock.
constexpr size_t MAX_BATCH = 512;
constexpr std::chrono::milliseconds FEED_RECHECK{20};
}

SqliteWriter::SqliteWriter(std::unique_ptr<SqliteConnection> connection, std::string logPath,
                           std::function<void(SqliteConnection&)> betweenBatches, Feed* feed)
    : connection_(std::move(connection)),
      logPath_(std::move(logPath)),
      betweenBatches_(std::move(betweenBatches)),
      feed_(feed),
      answerThread_([this] { answerLoop(); }),
      thread_([this] { loop(); }) {}

SqliteWriter::~SqliteWriter() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
  {
    std::lock_guard lock(answerMutex_);
    answersClosed_ = true;
  }
  answerWake_.notify_all();
  answerThread_.join();
  if (logFile_ >= 0) close(logFile_);
}

void SqliteWriter::submit(std::function<void(SqliteConnection&)> work) {
  Job job{std::move(work), {}};
  std::future<void> done = job.done.get_future();
  {
    std::lock_guard lock(mutex_);
    if (stopping_) throw StoreError("the store is closing");
    if (feed_ != nullptr) job.after = feed_->position();
    pending_.push_back(&job);
  }
  wake_.notify_one();
  done.get();
}

void SqliteWriter::feedGrew() {
  { std::lock_guard lock(mutex_); }
  wake_.notify_one();
}

void SqliteWriter::loop() {
  std::deque<Job*> batch;
  bool feedFailed = false;
  for (;;) {
    uint64_t feedTarget = 0;
    {
      std::unique_lock lock(mutex_);
      bool feedWork = false;
      auto ready = [&] {
        // Stopping: the feed is applied to its end, unless it cannot be.
        feedWork = feed_ != nullptr && (stopping_ ? !feedFailed && !feed_->drained() : feed_->waiting());
        return stopping_ || !pending_.empty() || feedWork;
      };
      // A feed may hold work back for a while: it is asked again now and then.
      while (!wake_.wait_for(lock, FEED_RECHECK, ready)) {
      }
      if (pending_.empty() && !feedWork) return;  // stopping, and everything handed over is done
      if (feed_ != nullptr) feedTarget = feed_->nextTarget();
      while (!pending_.empty() && batch.size() < MAX_BATCH && pending_.front()->after <= feedTarget) {
        batch.push_back(pending_.front());
        pending_.pop_front();
      }
    }
    bool feedOnly = batch.empty();
    // Right before the transaction rather than after the last one: a batch's records may gather
    // for seconds after a commit, and what is left to do between two writes (the end of a
    // checkpoint) is smallest just before the next one.
    if (betweenBatches_) betweenBatches_(*connection_);
    feedFailed = !runBatch(batch, feedTarget);
    batch.clear();
    // The feed's failure (a full disk, say) is retried, but not at once.
    if (feedFailed && feedOnly) {
      std::unique_lock lock(mutex_);
      wake_.wait_for(lock, std::chrono::milliseconds(100), [this] { return stopping_; });
    }
  }
}

void SqliteWriter::applyFeed(uint64_t feedTarget) {
  if (feed_ != nullptr) feed_->apply(*connection_, feedTarget);
}

bool SqliteWriter::runTogether(std::deque<Job*>& batch, uint64_t feedTarget) {
  connection_->statement("BEGIN IMMEDIATE").run();
  applyFeed(feedTarget);
  for (Job* job : batch) {
    try {
      job->work(*connection_);
    } catch (...) {
      connection_->exec("ROLLBACK");
      return false;
    }
  }
  connection_->statement("COMMIT").run();
  return true;
}

void SqliteWriter::runIsolated(std::deque<Job*>& batch, uint64_t feedTarget,
                               std::vector<std::exception_ptr>& failures) {
  connection_->statement("BEGIN IMMEDIATE").run();
  applyFeed(feedTarget);
  for (size_t i = 0; i < batch.size(); ++i) {
    connection_->statement("SAVEPOINT job").run();
    try {
      batch[i]->work(*connection_);
      connection_->statement("RELEASE job").run();
    } catch (...) {
      failures[i] = std::current_exception();
      connection_->statement("ROLLBACK TO job").run();
      connection_->statement("RELEASE job").run();
    }
  }
  connection_->statement("COMMIT").run();
}

bool SqliteWriter::runBatch(std::deque<Job*>& batch, uint64_t feedTarget) {
  std::vector<std::exception_ptr> failures(batch.size());
  std::exception_ptr commitFailure;
  try {
    if (!runTogether(batch, feedTarget)) runIsolated(batch, feedTarget, failures);
  } catch (...) {
    commitFailure = std::current_exception();
    try {
      connection_->exec("ROLLBACK");
    } catch (...) {
      // Nothing was open, or the connection is gone; the failure below tells every caller.
    }
  }
  if (!commitFailure && feed_ != nullptr) feed_->committed(feedTarget);
  if (commitFailure && batch.empty()) {
    try {
      std::rethrow_exception(commitFailure);
    } catch (const std::exception& error) {
      ServerLog::error(std::string("writer: ") + error.what());
    }
  }
  // A batch of feed work alone answers nobody: the feed made its work durable itself.
  if (batch.empty()) return !commitFailure;
  {
    std::lock_guard lock(answerMutex_);
    for (size_t i = 0; i < batch.size(); ++i) answers_.push_back(Answer{batch[i], commitFailure ? commitFailure : failures[i]});
  }
  answerWake_.notify_one();
  return !commitFailure;
}

void SqliteWriter::answerLoop() {
  std::vector<Answer> answering;
  for (;;) {
    {
      std::unique_lock lock(answerMutex_);
      answerWake_.wait(lock, [this] { return answersClosed_ || !answers_.empty(); });
      if (answers_.empty()) return;  // closed, and every caller has its answer
      answering.swap(answers_);
    }
    // Every batch taken here was committed before this flush starts, so it covers them all.
    std::exception_ptr unflushed = flushLog();
    for (Answer& answer : answering) {
      if (!answer.failure) answer.failure = unflushed;
      if (answer.failure) {
        answer.job->done.set_exception(answer.failure);
      } else {
        answer.job->done.set_value();
      }
    }
    answering.clear();
  }
}

std::exception_ptr SqliteWriter::flushLog() {
  // Linux flushes a file's data through any descriptor of it; SQLite keeps the log file (the
  // same inode) for as long as the writer's connection is open, also when it starts it again.
  if (logFile_ < 0) logFile_ = open(logPath_.c_str(), O_RDWR | O_CLOEXEC);
  if (logFile_ >= 0 && fdatasync(logFile_) == 0) return nullptr;
  std::string reason = std::strerror(errno);
  ServerLog::error("write-ahead log flush failed: " + reason);
  return std::make_exception_ptr(StoreError("the write could not be made durable: " + reason));
}

}  // namespace peelora::server
