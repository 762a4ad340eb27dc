/*
 * Runs one use of a prepared statement: the caller binds parameters, steps through the rows and
 * reads columns of the current one. A failed bind or step becomes a StoreError with SQLite's
 * message for the connection.
 */
#include "server/store/sqlite/SqliteStatement.hpp"

#include <sqlite3.h>

#include "server/store/StoreError.hpp"

namespace peelora::server {

SqliteStatement::SqliteStatement(sqlite3* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}

SqliteStatement::~SqliteStatement() {
  // A reset ends a read that was left halfway but keeps the bound values, so those are cleared
  // separately.
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
}

SqliteStatement& SqliteStatement::bind(int index, int64_t value) {
  if (sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) throw StoreError(sqlite3_errmsg(db_));
  return *this;
}

SqliteStatement& SqliteStatement::bind(int index, std::string_view value) {
  // SQLITE_TRANSIENT makes SQLite copy the text, so the view need not outlive this call.
  if (sqlite3_bind_text(stmt_, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT) != SQLITE_OK) {
    throw StoreError(sqlite3_errmsg(db_));
  }
  return *this;
}

bool SqliteStatement::step() {
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  throw StoreError(std::string("sqlite: ") + sqlite3_errmsg(db_));
}

void SqliteStatement::run() {
  while (step()) {
  }
}

int64_t SqliteStatement::columnInt(int index) const { return sqlite3_column_int64(stmt_, index); }

std::string SqliteStatement::columnText(int index) const {
  const unsigned char* text = sqlite3_column_text(stmt_, index);
  // NULL reads as an empty string; columnIsNull tells the two apart.
  if (text == nullptr) return {};
  return std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(sqlite3_column_bytes(stmt_, index)));
}

double SqliteStatement::columnDouble(int index) const { return sqlite3_column_double(stmt_, index); }

bool SqliteStatement::columnIsNull(int index) const { return sqlite3_column_type(stmt_, index) == SQLITE_NULL; }

}  // namespace peelora::server
