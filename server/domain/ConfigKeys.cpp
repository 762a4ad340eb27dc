/*
 * Keeps one table of typed keys and answers questions about configuration values from it. check
 * looks a name up through find, tests the value by the key's type and words a refusal with
 * describe, while integer reads a number from a map of set values and falls back on the table's
 * default. Both parse numbers with the same parseInteger, so an integer value that check accepts
 * is also readable by integer.
 */
#include "server/domain/ConfigKeys.hpp"

#include <charconv>

namespace peelora::server {

namespace {

// The whole text must be the number: "12x", " 12", "+12" and a number beyond 64 bits give nullopt,
// while "-3" and "007" are read.
std::optional<int64_t> parseInteger(const std::string& text) {
  int64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

}  // namespace

const std::vector<ConfigKeys::Key>& ConfigKeys::all() {
  // Points stay far below what a week's sum of games could overflow.
  constexpr int64_t MOST_POINTS = 1000000;
  // Built once, on the first call, and not changed afterwards, so the pointers that find returns
  // stay valid.
  static const std::vector<Key> keys = {
      {"challenge_points_goodAnswer", Type::INTEGER, "100", 1, MOST_POINTS},
      {"challenge_points_scratching", Type::INTEGER, "100", 1, MOST_POINTS},
      {"freePlay_points_goodAnswer", Type::INTEGER, "10", 1, MOST_POINTS},
      {"freePlay_points_scratching", Type::INTEGER, "10", 1, MOST_POINTS},
      {"freePlay_nrOfPicsPerGame", Type::INTEGER, "5", 1, MOST_PICTURES_PER_GAME},
      {"finalScore_low", Type::TEXT, "Could be better. Let's try again"},
      {"finalScore_lowmid", Type::TEXT, "You are getting better!"},
      {"finalScore_mid", Type::TEXT, "Nice! You are good scratcher!"},
      {"finalScore_midhig", Type::TEXT, "Great job!"},
      {"finalScore_high", Type::TEXT, "Wow! You are the best!"},
      {"finalScore_max", Type::TEXT, "Vatiscope? Is it you?"},
      {"share_link", Type::LINK, ""},  // the game keeps its own default store link
      {"advertisements_on", Type::BOOLEAN, "false"},
  };
  return keys;
}

std::string ConfigKeys::describe(const Key& key) {
  switch (key.type) {
    case Type::INTEGER:
      return "a whole number from " + std::to_string(key.minimum) + " to " + std::to_string(key.maximum);
    case Type::BOOLEAN:
      return "true or false";
    case Type::LINK:
      return "an http:// or https:// link";
    case Type::TEXT:
      return "one line of text of at most 500 bytes";
  }
  return "";
}

const ConfigKeys::Key* ConfigKeys::find(const std::string& name) {
  for (const Key& key : all()) {
    if (key.name == name) return &key;
  }
  return nullptr;
}

std::optional<std::string> ConfigKeys::check(const std::string& name, const std::string& value) {
  const Key* key = find(name);
  if (key == nullptr) return "unknown configuration key \"" + name + "\"";
  bool fine = true;
  switch (key->type) {
    case Type::INTEGER: {
      auto number = parseInteger(value);
      fine = number && *number >= key->minimum && *number <= key->maximum;
      break;
    }
    case Type::BOOLEAN:
      fine = value == "true" || value == "false";
      break;
    case Type::LINK:
      // rfind with position 0 can match only at the start, so it serves as a prefix test.
      fine = (value.rfind("http://", 0) == 0 || value.rfind("https://", 0) == 0) && value.size() <= 500 &&
             value.find_first_of(" \t\r\n") == std::string::npos;
      break;
    case Type::TEXT:
      fine = value.size() <= 500 && value.find_first_of("\r\n") == std::string::npos;
      break;
  }
  if (fine) return std::nullopt;
  return "\"" + name + "\" takes " + describe(*key) + ", not \"" + value + "\"";
}

// Does not test the range again: a set value that parses is returned as it is. One that does not
// parse gives the default, and an unknown name with no set value gives 0.
int64_t ConfigKeys::integer(const std::map<std::string, std::string>& values, const std::string& name) {
  if (auto found = values.find(name); found != values.end()) {
    if (auto value = parseInteger(found->second)) return *value;
  }
  const Key* key = find(name);
  return key != nullptr ? parseInteger(key->defaultValue).value_or(0) : 0;
}

}  // namespace peelora::server
