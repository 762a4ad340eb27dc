#include <gtest/gtest.h>
#include <sqlite3.h>

#include <map>
#include <random>
#include <string>

#include "server/store/sqlite/SqliteConnection.hpp"
#include "server/store/sqlite/SqlitePageCache.hpp"
#include "tests/server/TempDir.hpp"

namespace peelora::server::testing {

namespace {

std::map<int64_t, int64_t> storedRows(SqliteConnection& connection) {
  std::map<int64_t, int64_t> rows;
  SqliteStatement all = connection.statement("SELECT k, v FROM t ORDER BY k");
  while (all.step()) rows[all.columnInt(0)] = all.columnInt(1);
  return rows;
}

std::string integrity(SqliteConnection& connection) {
  SqliteStatement check = connection.statement("PRAGMA integrity_check");
  return check.step() ? check.columnText(0) : "no answer";
}

// Far fewer pages than the writer's transactions touch: once the block is used up the caches reuse
// their own pages, and the writer writes pages out before its commit to free some.
constexpr size_t BLOCK_PAGES = 64;

sqlite3_int64 highest(int status) {
  sqlite3_int64 current = 0;
  sqlite3_int64 highwater = 0;
  sqlite3_status64(status, &current, &highwater, 0);
  return highwater;
}

}  // namespace

// Random inserts, updates that move index entries and deletes split and merge pages all the
// time, and pages freed by the deletes come back in any order, so new siblings are renumbered (the
// moves the cache layer redirects); rolled-back transactions drop pages past the end of the file.
// The pages live in a reserved block too small for them.
TEST(SqlitePageCache, PagesSplitMergeAndRollBackWithoutLosingOrKeepingARow) {
  ASSERT_TRUE(SqlitePageCache::install(BLOCK_PAGES)) << "SQLite started before the first connection";
  TempDir dir;
  std::string path = (dir.path() / "pages.db").string();
  std::map<int64_t, int64_t> expected;
  {
    SqliteConnection writer(path, false);
    writer.exec("PRAGMA journal_mode=WAL");
    writer.exec("CREATE TABLE t (k INTEGER NOT NULL PRIMARY KEY, v INTEGER NOT NULL, pad TEXT NOT NULL) WITHOUT ROWID");
    writer.exec("CREATE INDEX t_v ON t (v, k)");
    std::mt19937_64 random(11);
    std::uniform_int_distribution<int64_t> key(1, 40000);
    for (int transaction = 0; transaction < 80; ++transaction) {
      bool keep = transaction % 7 != 3;
      std::map<int64_t, int64_t> after = expected;
      writer.exec("BEGIN IMMEDIATE");
      for (int i = 0; i < 400; ++i) {
        int64_t k = key(random);
        if (i % 5 == 4) {
          SqliteStatement remove = writer.statement("DELETE FROM t WHERE k = ?1");
          remove.bind(1, k);
          remove.run();
          after.erase(k);
          continue;
        }
        int64_t v = key(random);
        SqliteStatement upsert = writer.statement(
            "INSERT INTO t (k, v, pad) VALUES (?1, ?2, printf('%0120d', ?1)) "
            "ON CONFLICT (k) DO UPDATE SET v = excluded.v");
        upsert.bind(1, k).bind(2, v);
        upsert.run();
        after[k] = v;
      }
      writer.exec(keep ? "COMMIT" : "ROLLBACK");
      if (keep) expected = after;
      if (!keep || transaction % 20 == 0) {
        ASSERT_EQ(storedRows(writer), expected) << "after transaction " << transaction;
      }
    }
    EXPECT_EQ(integrity(writer), "ok");
  }
  SqliteConnection reader(path, true);
  EXPECT_EQ(storedRows(reader), expected);
  EXPECT_EQ(integrity(reader), "ok");
  // SQLite keeps a few slots free for its own use.
  EXPECT_GT(highest(SQLITE_STATUS_PAGECACHE_USED), static_cast<sqlite3_int64>(BLOCK_PAGES * 9 / 10)) << "the block used up";
}

}  // namespace peelora::server::testing
