/*
 * Keeps string and integer settings in one SQLite table. The constructor opens and prepares the
 * database; if that fails, db_ stays null and each operation goes to the in-memory fallback
 * instead. The public getters and setters pass through the read and write templates, which choose
 * the value's kind at compile time. Each operation takes the mutex and prepares its own
 * short-lived statement.
 */
#include "platform/services/desktop/SqliteKeyValueStore.hpp"

#include <sqlite3.h>

#include <type_traits>

#include "engine/Log.hpp"

namespace peelora {

namespace {

// One prepared statement, finalised when it leaves scope.
class Statement {
 public:
  // A failed prepare leaves stmt_ null. SQLite accepts null in finalize and refuses it in bind
  // with an error code, so callers may bind first and check ok() before stepping.
  Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool ok() const { return stmt_ != nullptr; }
  // SQLITE_TRANSIENT makes SQLite copy the text, so the string need not outlive the call. Bind
  // positions count from 1, columns from 0.
  void bind(int i, const std::string& text) { sqlite3_bind_text(stmt_, i, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT); }
  void bind(int i, int64_t number) { sqlite3_bind_int64(stmt_, i, number); }
  int step() { return sqlite3_step(stmt_); }
  int columnType(int i) { return sqlite3_column_type(stmt_, i); }
  int64_t columnInt(int i) { return sqlite3_column_int64(stmt_, i); }
  // The text is fetched before its byte count, because fetching may convert the value and change
  // the length. Using the count keeps any zero bytes inside the text.
  std::string columnText(int i) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
    return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt_, i))) : std::string();
  }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

}  // namespace

SqliteKeyValueStore::SqliteKeyValueStore(const std::string& path) : path_(path) {
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                      nullptr) != SQLITE_OK) {
    // SQLite usually hands out a handle even when opening fails; its message must be read before
    // the handle is closed.
    Log::error("Cannot open the key-value store " + path + ": " + (db_ ? sqlite3_errmsg(db_) : "out of memory"));
    sqlite3_close(db_);
    db_ = nullptr;
    return;
  }
  // Waits up to two seconds for another connection's lock before a statement fails as busy.
  sqlite3_busy_timeout(db_, 2000);
  // The value column has no declared type, so SQLite converts nothing: the string "12" stays TEXT
  // and the number 12 stays INTEGER, which read() relies on.
  if (!exec("PRAGMA journal_mode=WAL") || !exec("PRAGMA synchronous=FULL") ||
      !exec("CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID")) {
    sqlite3_close(db_);
    db_ = nullptr;
  }
}

SqliteKeyValueStore::~SqliteKeyValueStore() {
  if (db_) {
    sqlite3_close(db_);
  }
}

bool SqliteKeyValueStore::exec(const char* sql) {
  char* message = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
    Log::error("Key-value store " + path_ + ": " + (message ? message : "error"));
    // The message is allocated by SQLite and must go back through its own free function; null is
    // allowed.
    sqlite3_free(message);
    return false;
  }
  return true;
}

std::string SqliteKeyValueStore::getString(const std::string& key, const std::string& defaultValue) {
  return read(key, defaultValue);
}

int64_t SqliteKeyValueStore::getInt(const std::string& key, int64_t defaultValue) { return read(key, defaultValue); }

template <class Value>
Value SqliteKeyValueStore::read(const std::string& key, const Value& defaultValue) {
  constexpr bool isInt = std::is_same_v<Value, int64_t>;
  std::lock_guard lock(mutex_);
  if (!db_) {
    if constexpr (isInt) {
      return fallback_.getInt(key, defaultValue);
    } else {
      return fallback_.getString(key, defaultValue);
    }
  }
  // Declared after the lock guard, so the statement is finalised before the mutex is released.
  Statement s(db_, "SELECT value FROM prefs WHERE key = ?");
  s.bind(1, key);
  // A value of the other kind counts as missing: after setInt("level", 5), getString("level", "x")
  // returns "x".
  if (!s.ok() || s.step() != SQLITE_ROW || s.columnType(0) != (isInt ? SQLITE_INTEGER : SQLITE_TEXT)) {
    return defaultValue;
  }
  if constexpr (isInt) {
    return s.columnInt(0);
  } else {
    return s.columnText(0);
  }
}

void SqliteKeyValueStore::setString(const std::string& key, const std::string& value) { write(key, value); }

void SqliteKeyValueStore::setInt(const std::string& key, int64_t value) { write(key, value); }

template <class Value>
void SqliteKeyValueStore::write(const std::string& key, const Value& value) {
  std::lock_guard lock(mutex_);
  if (!db_) {
    if constexpr (std::is_same_v<Value, int64_t>) {
      fallback_.setInt(key, value);
    } else {
      fallback_.setString(key, value);
    }
    return;
  }
  // Writing an existing key replaces its value and also its kind, so setString over an integer
  // makes the row TEXT.
  Statement s(db_, "INSERT INTO prefs (key, value) VALUES (?, ?) ON CONFLICT(key) DO UPDATE SET value = excluded.value");
  s.bind(1, key);
  s.bind(2, value);
  if (!s.ok() || s.step() != SQLITE_DONE) {
    Log::error("Key-value store " + path_ + ": cannot write " + key + ": " + sqlite3_errmsg(db_));
  }
}

bool SqliteKeyValueStore::hasKey(const std::string& key) {
  std::lock_guard lock(mutex_);
  if (!db_) {
    return fallback_.hasKey(key);
  }
  Statement s(db_, "SELECT 1 FROM prefs WHERE key = ?");
  s.bind(1, key);
  return s.ok() && s.step() == SQLITE_ROW;
}

void SqliteKeyValueStore::deleteKey(const std::string& key) {
  std::lock_guard lock(mutex_);
  if (!db_) {
    fallback_.deleteKey(key);
    return;
  }
  Statement s(db_, "DELETE FROM prefs WHERE key = ?");
  s.bind(1, key);
  s.step();
}

}  // namespace peelora
