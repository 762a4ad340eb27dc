#pragma once

#include <mutex>
#include <string>

#include "platform/services/KeyValueStore.hpp"
#include "platform/services/memory/MemoryKeyValueStore.hpp"

struct sqlite3;

namespace peelora {

// The real KeyValueStore: one SQLite file (WAL, synchronous=FULL), so a write is on disk when the
// call returns and a process killed right after it loses nothing. A store that cannot be opened
// or written logs the error once and keeps working from memory for the rest of the run.
class SqliteKeyValueStore : public KeyValueStore {
 public:
  explicit SqliteKeyValueStore(const std::string& path);
  ~SqliteKeyValueStore() override;
  SqliteKeyValueStore(const SqliteKeyValueStore&) = delete;
  SqliteKeyValueStore& operator=(const SqliteKeyValueStore&) = delete;

  bool isOpen() const { return db_ != nullptr; }

  std::string getString(const std::string& key, const std::string& defaultValue = "") override;
  void setString(const std::string& key, const std::string& value) override;
  int64_t getInt(const std::string& key, int64_t defaultValue = 0) override;
  void setInt(const std::string& key, int64_t value) override;
  bool hasKey(const std::string& key) override;
  void deleteKey(const std::string& key) override;

 private:
  bool exec(const char* sql);
  template <class Value>
  Value read(const std::string& key, const Value& defaultValue);
  // One upsert for both kinds; SQLite keeps the value's kind (TEXT or INTEGER) in the row.
  template <class Value>
  void write(const std::string& key, const Value& value);

  std::mutex mutex_;
  sqlite3* db_ = nullptr;
  std::string path_;
  MemoryKeyValueStore fallback_;
};

}  // namespace peelora
