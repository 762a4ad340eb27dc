#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace peelora::server {

// A cached prepared statement in use. Binding is by position (1-based); values are never spliced
// into SQL text. Resetting on destruction hands the statement back to its connection's cache.
class SqliteStatement {
 public:
  SqliteStatement(sqlite3* db, sqlite3_stmt* stmt);
  ~SqliteStatement();
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;

  SqliteStatement& bind(int index, int64_t value);
  SqliteStatement& bind(int index, std::string_view value);
  SqliteStatement& bindBool(int index, bool value) { return bind(index, int64_t{value ? 1 : 0}); }

  // True while a row is available; throws StoreError on a database failure.
  bool step();
  // Steps to the end; for statements without rows.
  void run();

  int64_t columnInt(int index) const;
  bool columnBool(int index) const { return columnInt(index) != 0; }
  double columnDouble(int index) const;
  std::string columnText(int index) const;
  bool columnIsNull(int index) const;

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_;
};

}  // namespace peelora::server
