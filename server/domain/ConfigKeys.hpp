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
  enum class Type { INTEGER, TEXT, BOOLEAN, LINK };
  struct Key {
    std::string name;
    Type type;
    std::string defaultValue;
    // INTEGER: the values the game can play with.
    int64_t minimum = 0;
    int64_t maximum = 0;
  };
  // The most pictures a game may have: one round each, and a bundle holds four games' worth.
  static constexpr int64_t MOST_PICTURES_PER_GAME = 50;

  static const std::vector<Key>& all();
  static const Key* find(const std::string& name);
  // An error text for a key the game does not have, or a value of the wrong type or out of the
  // key's range (whole numbers in their range, booleans "true"/"false", links http(s), texts one
  // line of at most 500 bytes); nullopt when fine.
  static std::optional<std::string> check(const std::string& name, const std::string& value);
  // "whole number from 1 to 50", "true or false", ... for usage and error texts.
  static std::string describe(const Key& key);
  // The set value of an integer key, or its default.
  static int64_t integer(const std::map<std::string, std::string>& values, const std::string& name);
};

}  // namespace peelora::server
