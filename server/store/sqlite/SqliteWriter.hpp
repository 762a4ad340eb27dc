#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <vector>

#include "server/store/sqlite/SqliteConnection.hpp"

namespace peelora::server {

// The one connection that writes, with group commit. Callers on any thread hand over a piece of
// work and wait; the writer thread runs every piece that is waiting in one transaction (each in
// its own savepoint, so one failing piece does not undo the others) and commits it. A savepoint
// costs more than the rest of a typical write (about 90 µs against 130 µs at a million
// players), so a batch first runs without them; only when a piece fails is the batch rolled
// back and run again with one savepoint per piece. A piece must therefore give the same
// result when it runs again on the rolled-back data (they only read and write the database).
//
// A caller is answered only once its write would survive a power cut: after its commit, a second
// thread flushes the write-ahead log to disk (fdatasync of the log file, which covers every
// commit before it) and then wakes the callers of every batch the flush covered. The writer does
// not wait for the flush: it runs the next batch meanwhile, so the disk's flush time and the
// writes' work overlap, and one flush serves the callers of several batches. The connection
// therefore commits with synchronous=NORMAL (SQLite syncs the log only at checkpoints, before
// copying it), and this flush provides the durability of each answered write.
//
// A feed (optional) is work that other threads queue up without waiting for the writer: every
// transaction first applies what the feed holds, so a piece handed over after a feed item runs
// after it (in the same transaction or a later one).
class SqliteWriter {
 public:
  class Feed {
   public:
    virtual ~Feed() = default;
    // How far the feed reaches now: a piece handed over from now on runs after this position.
    virtual uint64_t position() = 0;
    // Where the next transaction's feed work ends: at most position(), perhaps less to keep a
    // transaction short.
    virtual uint64_t nextTarget() = 0;
    // Applies the feed up to target inside the open transaction (again after a rollback).
    virtual void apply(SqliteConnection& connection, uint64_t target) = 0;
    // The transaction that applied up to target is committed.
    virtual void committed(uint64_t target) = 0;
    // Whether the next transaction should apply feed work now (a feed may gather work first).
    virtual bool waiting() = 0;
    // Whether everything fed is committed.
    virtual bool drained() = 0;
  };

  // logPath: the connection's write-ahead log file. betweenBatches runs on the writer's thread
  // between two transactions, right before the next one begins.
  SqliteWriter(std::unique_ptr<SqliteConnection> connection, std::string logPath,
               std::function<void(SqliteConnection&)> betweenBatches = {}, Feed* feed = nullptr);
  ~SqliteWriter();
  SqliteWriter(const SqliteWriter&) = delete;
  SqliteWriter& operator=(const SqliteWriter&) = delete;

  // The feed has new work (from any thread).
  void feedGrew();

  // Runs work(connection) inside a committed transaction and returns its result; rethrows its failure.
  template <class F>
  auto write(F&& work) -> std::invoke_result_t<F, SqliteConnection&> {
    using Result = std::invoke_result_t<F, SqliteConnection&>;
    if constexpr (std::is_void_v<Result>) {
      submit([&](SqliteConnection& connection) { work(connection); });
    } else {
      std::optional<Result> result;
      submit([&](SqliteConnection& connection) { result.emplace(work(connection)); });
      return std::move(*result);
    }
  }

 private:
  struct Job {
    std::function<void(SqliteConnection&)> work;
    std::promise<void> done;
    uint64_t after = 0;  // the feed's position when it was handed over
  };

  struct Answer {
    Job* job;
    std::exception_ptr failure;
  };

  void submit(std::function<void(SqliteConnection&)> work);
  void loop();
  // False when the batch was not committed.
  bool runBatch(std::deque<Job*>& batch, uint64_t feedTarget);
  void applyFeed(uint64_t feedTarget);
  // The batch in one transaction without savepoints; false (and rolled back) when a piece failed.
  bool runTogether(std::deque<Job*>& batch, uint64_t feedTarget);
  // The batch with one savepoint per piece, so that a failing piece alone is undone.
  void runIsolated(std::deque<Job*>& batch, uint64_t feedTarget, std::vector<std::exception_ptr>& failures);
  // Flushes the log and wakes the callers of committed batches on a thread of its own, so the
  // writer goes on to its next transaction at once.
  void answerLoop();
  // fdatasync of the log; the failure to tell the callers when it did not reach the disk.
  std::exception_ptr flushLog();

  std::unique_ptr<SqliteConnection> connection_;
  std::string logPath_;
  int logFile_ = -1;  // answer thread only
  std::function<void(SqliteConnection&)> betweenBatches_;
  Feed* feed_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job*> pending_;
  bool stopping_ = false;
  bool feedGrew_ = false;
  std::mutex answerMutex_;
  std::condition_variable answerWake_;
  std::vector<Answer> answers_;
  bool answersClosed_ = false;
  std::thread answerThread_;
  std::thread thread_;
};

}  // namespace peelora::server
