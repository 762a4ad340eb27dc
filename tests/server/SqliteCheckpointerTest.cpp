#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "server/store/sqlite/SqliteCheckpointer.hpp"
#include "server/store/sqlite/SqliteConnection.hpp"
#include "tests/server/TempDir.hpp"

namespace peelora::server::testing {

// Transactions back to back, each adding a quarter of the restart length to the write-ahead log,
// as the points' transactions do at a million players. A pass runs after each commit; a commit
// that lands while it copies leaves the log a transaction behind again, so under steady writes
// the log grew on past its restart for as long as the writes went on. The writer's first
// transaction after the log passed that length (a small one here, begun at once) starts it again.
TEST(SqliteCheckpointer, TheLogStartsAgainUnderTransactionsBackToBack) {
  TempDir dir;
  std::string path = (dir.path() / "wal.db").string();
  SqliteConnection writer(path, false);
  // Small pages keep the restart length (in pages) to a few megabytes here.
  writer.exec("PRAGMA page_size=512");
  writer.exec("PRAGMA journal_mode=WAL");
  writer.exec("PRAGMA synchronous=NORMAL");
  writer.exec("PRAGMA wal_autocheckpoint=0");
  writer.exec("CREATE TABLE pages (id INTEGER PRIMARY KEY, body BLOB NOT NULL)");
  SqliteCheckpointer checkpointer(path);
  int logPages = 0;
  writer.onWalCommit([&](int pages) {
    logPages = pages;
    checkpointer.walGrew(pages);
  });
  auto write = [&](int rows) {
    checkpointer.finishBetweenWrites(writer);
    SqliteStatement statement = writer.statement(
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ?1) "
        "INSERT OR REPLACE INTO pages (id, body) SELECT i, randomblob(400) FROM n");
    statement.bind(1, int64_t{rows - 1});
    writer.exec("BEGIN IMMEDIATE");
    statement.run();
    writer.exec("COMMIT");
  };
  constexpr int ROWS = SqliteCheckpointer::WAL_PAGES_BEFORE_RESTART / 4;  // a row of 400 bytes fills a page
  int restarts = 0;
  for (int transaction = 0; transaction < 12; ++transaction) {
    write(ROWS);
    if (logPages < SqliteCheckpointer::WAL_PAGES_BEFORE_RESTART) continue;
    write(1);
    EXPECT_LT(logPages, 100) << "after transaction " << transaction;
    ++restarts;
  }
  EXPECT_GE(restarts, 2);
}

}  // namespace peelora::server::testing
