#pragma once

#include <optional>
#include <string>

#include "platform/services/KeyValueStore.hpp"

namespace peelora {

// The key-value store in the browser's localStorage, under one prefix per game, so it survives a
// reload and every write is kept when it returns. Each value is stored with its type's letter in
// front ("s" text, "i" integer in decimal digits), so that, as in the desktop store, a key read
// as the other type gives the default.
class WebKeyValueStore : public KeyValueStore {
 public:
  explicit WebKeyValueStore(std::string prefix);

  std::string getString(const std::string& key, const std::string& defaultValue = "") override;
  void setString(const std::string& key, const std::string& value) override;
  int64_t getInt(const std::string& key, int64_t defaultValue = 0) override;
  void setInt(const std::string& key, int64_t value) override;
  bool hasKey(const std::string& key) override;
  void deleteKey(const std::string& key) override;

 private:
  static constexpr char TEXT = 's';
  static constexpr char INTEGER = 'i';
  std::optional<std::string> read(const std::string& key, char type);
  void write(const std::string& key, char type, const std::string& value);

  std::string prefix_;
};

}  // namespace peelora
