#pragma once

#include <condition_variable>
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
// its own savepoint, so one failing piece does not undo the others) and commits it. With
// synchronous=FULL the commit returns after the log is on disk, so a caller is answered only
// once its write would survive a power cut, while one disk flush serves many concurrent writes.
class SqliteWriter {
 public:
  // betweenBatches runs on the writer's thread after each commit, before the next transaction.
  explicit SqliteWriter(std::unique_ptr<SqliteConnection> connection,
                        std::function<void(SqliteConnection&)> betweenBatches = {});
  ~SqliteWriter();
  SqliteWriter(const SqliteWriter&) = delete;
  SqliteWriter& operator=(const SqliteWriter&) = delete;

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
  };

  struct Answer {
    Job* job;
    std::exception_ptr failure;
  };

  void submit(std::function<void(SqliteConnection&)> work);
  void loop();
  void runBatch(std::deque<Job*>& batch);
  // Wakes the callers of committed batches on a thread of its own, so the writer goes on to
  // its next transaction at once instead of waking each caller in turn.
  void answerLoop();

  std::unique_ptr<SqliteConnection> connection_;
  std::function<void(SqliteConnection&)> betweenBatches_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job*> pending_;
  bool stopping_ = false;
  std::mutex answerMutex_;
  std::condition_variable answerWake_;
  std::vector<Answer> answers_;
  bool answersClosed_ = false;
  std::thread answerThread_;
  std::thread thread_;
};

}  // namespace peelora::server
