#include "server/domain/ConfigKeys.hpp"

#include <charconv>

namespace peelora::server {

namespace {

std::optional<int64_t> parseInteger(const std::string& text) {
  int64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

}  // namespace

const std::vector<ConfigKeys::Key>& ConfigKeys::all() {
  static const std::vector<Key> keys = {
      {"challenge_points_goodAnswer", Type::INTEGER, "100"},
      {"challenge_points_scratching", Type::INTEGER, "100"},
      {"freePlay_points_goodAnswer", Type::INTEGER, "10"},
      {"freePlay_points_scratching", Type::INTEGER, "10"},
      {"freePlay_nrOfPicsPerGame", Type::INTEGER, "5"},
      {"finalScore_low", Type::TEXT, "Could be better. Let's try again"},
      {"finalScore_lowmid", Type::TEXT, "You are getting better!"},
      {"finalScore_mid", Type::TEXT, "Nice! You are good scratcher!"},
      {"finalScore_midhig", Type::TEXT, "Great job!"},
      {"finalScore_high", Type::TEXT, "Wow! You are the best!"},
      {"finalScore_max", Type::TEXT, "Vatiscope? Is it you?"},
      {"share_link", Type::TEXT, ""},  // the game keeps its own default store link
      {"advertisements_on", Type::BOOLEAN, "false"},
  };
  return keys;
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
  switch (key->type) {
    case Type::INTEGER:
      if (!parseInteger(value)) return "\"" + name + "\" takes a whole number";
      break;
    case Type::BOOLEAN:
      if (value != "true" && value != "false") return "\"" + name + "\" takes true or false";
      break;
    case Type::TEXT:
      break;
  }
  return std::nullopt;
}

int64_t ConfigKeys::integer(const std::map<std::string, std::string>& values, const std::string& name) {
  if (auto found = values.find(name); found != values.end()) {
    if (auto value = parseInteger(found->second)) return *value;
  }
  const Key* key = find(name);
  return key != nullptr ? parseInteger(key->defaultValue).value_or(0) : 0;
}

}  // namespace peelora::server
