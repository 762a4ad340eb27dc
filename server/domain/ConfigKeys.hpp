#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace peelora::server {

// The thirteen remote configuration keys of the game, with their types and the game's defaults.
// The operator sets values as text (`peelora-server config set`); GET /config hands out the set
// ones, and the backend's own rules (the points maximum, the bundle size) read the same values.
class ConfigKeys {
 public:
  enum class Type { INTEGER, TEXT, BOOLEAN };
  struct Key {
    std::string name;
    Type type;
    std::string defaultValue;
  };

  static const std::vector<Key>& all();
  static const Key* find(const std::string& name);
  // An error text for a key the game does not have or a value of the wrong type; nullopt when fine.
  static std::optional<std::string> check(const std::string& name, const std::string& value);
  // The set value of an integer key, or its default.
  static int64_t integer(const std::map<std::string, std::string>& values, const std::string& name);
};

}  // namespace peelora::server
