#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace peelora {

// String and integer values by key, read with a default. A key holds one value of one kind:
// getInt of a key that holds a string (or getString of an integer) gives the default.
// Main thread only. The real store is a SQLite file in the data folder; every write is durable
// when the call returns.
class KeyValueStore {
 public:
  virtual ~KeyValueStore() = default;

  virtual std::string getString(const std::string& key, const std::string& defaultValue = "") = 0;
  virtual void setString(const std::string& key, const std::string& value) = 0;
  virtual int64_t getInt(const std::string& key, int64_t defaultValue = 0) = 0;
  virtual void setInt(const std::string& key, int64_t value) = 0;
  virtual bool hasKey(const std::string& key) = 0;
  virtual void deleteKey(const std::string& key) = 0;

  // The installed store; an empty MemoryKeyValueStore until setInstance() is called.
  static KeyValueStore& instance();
  static void setInstance(std::shared_ptr<KeyValueStore> store);
};

}  // namespace peelora
