#include "server/store/sqlite/SqliteWriter.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "server/ServerLog.hpp"

#include "server/store/StoreError.hpp"

namespace peelora::server {

namespace {
// Bounds the time one transaction holds the write lock.
constexpr size_t MAX_BATCH = 512;
}

SqliteWriter::SqliteWriter(std::unique_ptr<SqliteConnection> connection, std::string logPath,
                           std::function<void(SqliteConnection&)> betweenBatches)
    : connection_(std::move(connection)),
      logPath_(std::move(logPath)),
      betweenBatches_(std::move(betweenBatches)),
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
    pending_.push_back(&job);
  }
  wake_.notify_one();
  done.get();
}

void SqliteWriter::loop() {
  std::deque<Job*> batch;
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !pending_.empty(); });
      if (pending_.empty()) return;  // stopping, and everything handed over is done
      while (!pending_.empty() && batch.size() < MAX_BATCH) {
        batch.push_back(pending_.front());
        pending_.pop_front();
      }
    }
    runBatch(batch);
    batch.clear();
    if (betweenBatches_) betweenBatches_(*connection_);
  }
}

bool SqliteWriter::runTogether(std::deque<Job*>& batch) {
  connection_->statement("BEGIN IMMEDIATE").run();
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

void SqliteWriter::runIsolated(std::deque<Job*>& batch, std::vector<std::exception_ptr>& failures) {
  connection_->statement("BEGIN IMMEDIATE").run();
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

void SqliteWriter::runBatch(std::deque<Job*>& batch) {
  std::vector<std::exception_ptr> failures(batch.size());
  std::exception_ptr commitFailure;
  try {
    if (!runTogether(batch)) runIsolated(batch, failures);
  } catch (...) {
    commitFailure = std::current_exception();
    try {
      connection_->exec("ROLLBACK");
    } catch (...) {
      // Nothing was open, or the connection is gone; the failure below tells every caller.
    }
  }
  {
    std::lock_guard lock(answerMutex_);
    for (size_t i = 0; i < batch.size(); ++i) answers_.push_back(Answer{batch[i], commitFailure ? commitFailure : failures[i]});
  }
  answerWake_.notify_one();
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
