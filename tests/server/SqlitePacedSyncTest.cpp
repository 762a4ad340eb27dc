#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "server/store/sqlite/SqliteConnection.hpp"
#include "server/store/sqlite/SqlitePacedSync.hpp"
#include "tests/server/TempDir.hpp"

namespace peelora::server::testing {

// Closing a connection whose flushes are paced leaves the locks of the process's other
// connections on the file in place: a descriptor of the layer's own would drop them all on
// close, and another process could then take the database for unused.
TEST(SqlitePacedSyncTest, ClosingAPacedConnectionKeepsTheOtherConnectionsLocks) {
  ASSERT_NE(SqlitePacedSync::vfsName(), nullptr);
  TempDir dir;
  std::string path = (dir.path() / "locks.db").string();
  {
    SqliteConnection setup(path, false);
    setup.exec("CREATE TABLE t (x INTEGER)");
    setup.exec("INSERT INTO t VALUES (1)");
  }
  sqlite3* reader = nullptr;
  ASSERT_EQ(sqlite3_open_v2(path.c_str(), &reader, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  // A read transaction of the rollback journal holds a shared lock on the file until it ends.
  ASSERT_EQ(sqlite3_exec(reader, "BEGIN; SELECT x FROM t;", nullptr, nullptr, nullptr), SQLITE_OK);
  {
    SqliteConnection paced(path, false);
    paced.exec("SELECT COUNT(*) FROM t");
  }
  // An open file description lock sees the process's own record locks; the descriptor stays open
  // until the end, since closing it would drop them too.
  int probe = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(probe, 0);
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0x40000002;  // the range of shared locks in the file's lock bytes
  lock.l_len = 510;
  ASSERT_EQ(fcntl(probe, F_OFD_GETLK, &lock), 0);
  EXPECT_EQ(lock.l_type, F_RDLCK);
  sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(reader);
  close(probe);
}

}  // namespace peelora::server::testing
