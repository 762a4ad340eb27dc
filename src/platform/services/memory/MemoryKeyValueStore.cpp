/*
 * Keeps text and integers in one map under a mutex, so a key holds one value of one type and the
 * latest write decides which.
 */
#include "platform/services/memory/MemoryKeyValueStore.hpp"

namespace peelora {

std::string MemoryKeyValueStore::getString(const std::string& key, const std::string& defaultValue) {
  std::lock_guard lock(mutex_);
  auto found = values_.find(key);
  if (found == values_.end()) {
    return defaultValue;
  }
  // Null when the key holds an integer, so a type mismatch gives the default: after setInt("a",
  // 5), getString("a", "x") returns "x".
  const auto* text = std::get_if<std::string>(&found->second);
  return text ? *text : defaultValue;
}

void MemoryKeyValueStore::setString(const std::string& key, const std::string& value) {
  std::lock_guard lock(mutex_);
  values_[key] = value;
}

int64_t MemoryKeyValueStore::getInt(const std::string& key, int64_t defaultValue) {
  std::lock_guard lock(mutex_);
  auto found = values_.find(key);
  if (found == values_.end()) {
    return defaultValue;
  }
  const auto* number = std::get_if<int64_t>(&found->second);
  return number ? *number : defaultValue;
}

void MemoryKeyValueStore::setInt(const std::string& key, int64_t value) {
  std::lock_guard lock(mutex_);
  values_[key] = value;
}

bool MemoryKeyValueStore::hasKey(const std::string& key) {
  std::lock_guard lock(mutex_);
  // Counts a value of either type, so a key can exist while the getter of the other type still
  // returns its default.
  return values_.count(key) > 0;
}

void MemoryKeyValueStore::deleteKey(const std::string& key) {
  std::lock_guard lock(mutex_);
  values_.erase(key);
}

}  // namespace peelora
