/*
 * Tests the two parts that share a SQLite file between threads: SqliteWriter, which runs writes
 * passed to it as functions and hands back their results, and SqliteReaderPool, which lends out a
 * bounded number of read connections. Both tests start from openLog, which prepares a file with
 * one small table.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>
#include <vector>

#include "server/store/sqlite/SqliteReaderPool.hpp"
#include "server/store/sqlite/SqliteWriter.hpp"
#include "tests/server/TempDir.hpp"

namespace peelora::server::testing {

namespace {

std::unique_ptr<SqliteConnection> openLog(const std::string& path) {
  auto connection = std::make_unique<SqliteConnection>(path, false);
  // In WAL mode readers can go on while a write is under way, and the mode stays with the file for
  // later connections.
  connection->exec("PRAGMA journal_mode=WAL");
  connection->exec("PRAGMA synchronous=NORMAL");
  connection->exec("CREATE TABLE IF NOT EXISTS t (x INTEGER PRIMARY KEY)");
  return connection;
}

int64_t rows(SqliteConnection& connection, int64_t x) {
  SqliteStatement statement = connection.statement("SELECT COUNT(*) FROM t WHERE x = ?1");
  statement.bind(1, x);
  // COUNT always yields a row, so -1 can only mean that the query itself gave nothing; it matches
  // neither expected count, 0 or 1.
  return statement.step() ? statement.columnInt(0) : -1;
}

}  // namespace

TEST(SqliteWriter, AFailingWriteIsUndoneAloneAndTheOthersKeepTheirResults) {
  TempDir dir;
  std::string path = (dir.path() / "w.db").string();
  SqliteWriter writer(openLog(path), path + "-wal");
  constexpr int WRITERS = 32;
  for (int round = 0; round < 5; ++round) {
    std::vector<std::future<int64_t>> results;
    for (int i = 0; i < WRITERS; ++i) {
      int64_t x = round * WRITERS + i;
      // launch::async gives every write its own thread; a deferred one would run only at get(),
      // one after another. x and i are copied because they change or end with the loop.
      results.push_back(std::async(std::launch::async, [&writer, x, i] {
        return writer.write([x, i](SqliteConnection& connection) {
          SqliteStatement insert = connection.statement("INSERT INTO t (x) VALUES (?1)");
          insert.bind(1, x);
          insert.run();
          // Thrown after the insert has run, so the row has to be rolled back, not merely left
          // out.
          if (i == 7) throw std::runtime_error("refused after its insert");
          return x * 10;
        });
      }));
    }
    for (int i = 0; i < WRITERS; ++i) {
      int64_t x = round * WRITERS + i;
      if (i == 7) {
        EXPECT_THROW(results[static_cast<size_t>(i)].get(), std::runtime_error);
      } else {
        EXPECT_EQ(results[static_cast<size_t>(i)].get(), x * 10);
      }
    }
    // Opened once all results are in: a separate connection sees committed rows only.
    SqliteConnection reader(path, true);
    for (int i = 0; i < WRITERS; ++i) EXPECT_EQ(rows(reader, round * WRITERS + i), i == 7 ? 0 : 1) << i;
  }
}

TEST(SqliteReaderPool, OpensAtMostItsBoundAndAReaderWaitsForAFreeOne) {
  TempDir dir;
  std::string path = (dir.path() / "r.db").string();
  // The returned connection is closed at once; the call is there to create the file and its table
  // for the readers.
  openLog(path);
  SqliteReaderPool pool(path, 2);
  std::promise<void> held, release;
  auto holder = std::async(std::launch::async, [&] {
    SqliteReaderPool::Lease lease = pool.acquire();
    held.set_value();
    release.get_future().wait();
  });
  // Without this wait the third reader could take a connection before the holder does.
  held.get_future().wait();
  SqliteReaderPool::Lease second = pool.acquire();
  auto third = std::async(std::launch::async, [&pool] {
    SqliteReaderPool::Lease lease = pool.acquire();
    return rows(*lease, 1);
  });
  // Up to release.set_value() the checks must not leave the test: the future of a std::async call
  // waits for its thread when destroyed, and the third reader would never get a connection.
  EXPECT_EQ(third.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
  EXPECT_EQ(pool.opened(), 2u);
  release.set_value();
  holder.get();
  EXPECT_EQ(third.get(), 0);
  // Still 2: the third reader was given the connection the holder returned.
  EXPECT_EQ(pool.opened(), 2u);
}

}  // namespace peelora::server::testing
