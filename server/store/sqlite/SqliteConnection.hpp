#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "server/store/sqlite/SqliteStatement.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace peelora::server {

// One SQLite connection with its cache of prepared statements. Used by one thread at a time.
class SqliteConnection {
 public:
  // Page cache sizes in KiB. The writer touches index pages all over the file; keeping them saves
  // reading them back. A reader mostly looks up players on their first call (the top list and the
  // players' points are kept in memory), at random places in the file: its own cache holds the
  // indexes' upper pages, and the system's file cache the rest, shared by all readers.
  static constexpr size_t WRITER_CACHE_KIB = 65536;
  static constexpr size_t READER_CACHE_KIB = 2048;

  SqliteConnection(const std::string& path, bool readOnly);
  ~SqliteConnection();
  SqliteConnection(const SqliteConnection&) = delete;
  SqliteConnection& operator=(const SqliteConnection&) = delete;

  // The statement for this SQL text, prepared once per connection.
  SqliteStatement statement(const std::string& sql);
  // Runs SQL without parameters (pragmas, schema, transaction control).
  void exec(const std::string& sql);
  int64_t lastInsertId() const;
  int changes() const;
  // Called after each commit with the write-ahead log's size in pages (sqlite3_wal_hook).
  void onWalCommit(std::function<void(int pages)> hook);

  struct CheckpointProgress {
    int logPages = 0;           // pages in the write-ahead log
    int checkpointedPages = 0;  // of those, pages already copied into the database file
  };
  // A PASSIVE checkpoint: copies what it can without waiting for the writer or readers.
  CheckpointProgress checkpoint();

 private:
  sqlite3* db_ = nullptr;
  std::unordered_map<std::string, sqlite3_stmt*> statements_;
  std::function<void(int)> walHook_;
};

}  // namespace peelora::server
