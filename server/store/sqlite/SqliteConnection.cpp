/*
 * Opens a SQLite connection, hands out cached prepared statements on it, and turns SQLite's error
 * codes into StoreError. The page cache layer has to be installed before the open, since SQLite
 * takes that setting only before it starts. The statement cache owns its handles, and they are
 * finalized before the connection closes.
 */
#include "server/store/sqlite/SqliteConnection.hpp"

#include <sqlite3.h>

#include "server/store/StoreError.hpp"
#include "server/store/sqlite/SqlitePacedSync.hpp"
#include "server/store/sqlite/SqlitePageCache.hpp"

namespace peelora::server {

namespace {
constexpr int BUSY_TIMEOUT_MS = 5000;
}

SqliteConnection::SqliteConnection(const std::string& path, bool readOnly) {
  SqlitePageCache::install();
  int flags = (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) | SQLITE_OPEN_NOMUTEX;
  // A connection that writes flushes through the paced layer; readers never flush.
  const char* vfs = readOnly ? nullptr : SqlitePacedSync::vfsName();
  if (sqlite3_open_v2(path.c_str(), &db_, flags, vfs) != SQLITE_OK) {
    // A failed open usually still yields a handle, which carries the message and must be closed;
    // it is null only when SQLite could not allocate one.
    std::string message = db_ != nullptr ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    throw StoreError("cannot open " + path + ": " + message);
  }
  sqlite3_busy_timeout(db_, BUSY_TIMEOUT_MS);
  sqlite3_extended_result_codes(db_, 1);
  try {
    exec("PRAGMA foreign_keys=ON");
    // A negative cache_size counts KiB instead of pages: -65536 for a writer is 64 MiB, or 16,384
    // pages of 4 KiB.
    exec("PRAGMA cache_size=-" + std::to_string(readOnly ? READER_CACHE_KIB : WRITER_CACHE_KIB));
  } catch (...) {
    // A file that is no database fails here; the destructor will not run for a half-made object.
    for (auto& [sql, stmt] : statements_) sqlite3_finalize(stmt);
    sqlite3_close(db_);
    throw;
  }
}

SqliteConnection::~SqliteConnection() {
  // Statements go first: sqlite3_close refuses with SQLITE_BUSY while one is left, and the
  // connection would stay open.
  for (auto& [sql, stmt] : statements_) sqlite3_finalize(stmt);
  sqlite3_close(db_);
}

SqliteStatement SqliteConnection::statement(const std::string& sql) {
  auto found = statements_.find(sql);
  if (found == statements_.end()) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v3(db_, sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt,
                           nullptr) != SQLITE_OK) {
      throw StoreError(std::string("sqlite prepare: ") + sqlite3_errmsg(db_));
    }
    found = statements_.emplace(sql, stmt).first;
  }
  // Callers passing the same text share one sqlite3_stmt, and so its bindings and its position in
  // the result.
  return SqliteStatement(db_, found->second);
}

void SqliteConnection::exec(const std::string& sql) {
  char* error = nullptr;
  if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    std::string message = error != nullptr ? error : sqlite3_errmsg(db_);
    sqlite3_free(error);
    throw StoreError("sqlite: " + message);
  }
}

int64_t SqliteConnection::lastInsertId() const { return sqlite3_last_insert_rowid(db_); }

int SqliteConnection::changes() const { return sqlite3_changes(db_); }

void SqliteConnection::onWalCommit(std::function<void(int pages)> hook) {
  walHook_ = std::move(hook);
  // SQLite keeps one such hook per connection, so this also replaces its automatic checkpoint. It
  // holds this, which is why the object must stay where it is.
  sqlite3_wal_hook(
      db_,
      [](void* self, sqlite3*, const char*, int pages) {
        static_cast<SqliteConnection*>(self)->walHook_(pages);
        return SQLITE_OK;
      },
      this);
}

SqliteConnection::CheckpointProgress SqliteConnection::checkpoint() {
  CheckpointProgress progress;
  int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, &progress.logPages,
                                     &progress.checkpointedPages);
  // BUSY: another connection is checkpointing right now; it is not a failure.
  if (rc != SQLITE_OK && rc != SQLITE_BUSY) throw StoreError(std::string("sqlite checkpoint: ") + sqlite3_errmsg(db_));
  // When the checkpoint could not run, SQLite has set both counts to -1, so a caller must not take
  // them for page counts.
  return progress;
}

}  // namespace peelora::server
