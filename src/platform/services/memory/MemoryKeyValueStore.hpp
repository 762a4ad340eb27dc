/*
 * Holds the whole store in a member map, so its contents last only as long as the object.
 */
#pragma once

#include <map>
#include <mutex>
#include <variant>

#include "platform/services/KeyValueStore.hpp"

namespace peelora {

// In-memory KeyValueStore for tests and for runs without a data folder.
class MemoryKeyValueStore : public KeyValueStore {
 public:
  std::string getString(const std::string& key, const std::string& defaultValue = "") override;
  void setString(const std::string& key, const std::string& value) override;
  int64_t getInt(const std::string& key, int64_t defaultValue = 0) override;
  void setInt(const std::string& key, int64_t value) override;
  bool hasKey(const std::string& key) override;
  void deleteKey(const std::string& key) override;

 private:
  std::mutex mutex_;
  // The alternative held is the type of the last write; the getters never convert one into the
  // other.
  std::map<std::string, std::variant<std::string, int64_t>> values_;
};

}  // namespace peelora
