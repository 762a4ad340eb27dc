#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace peelora::server {

// The named arguments of one call, read with their types checked once here. Every refusal is an
// INVALID_ARGUMENT FunctionError whose message names the argument.
class Arguments {
 public:
  // data: the "data" of the request body; an object, or null for a call without data.
  explicit Arguments(const nlohmann::json& data);

  std::string string(const std::string& key) const;
  // A device id: a non-empty string of at most 128 bytes.
  std::string deviceId(const std::string& key) const;
  // A JSON whole number (a float such as 10.0 is refused).
  int64_t integer(const std::string& key) const;
  int32_t integer32(const std::string& key) const;
  // A string, or nullopt when the key is absent or null; another type is refused.
  std::optional<std::string> optionalString(const std::string& key) const;
  // A string, or nullopt for anything else (absent, null, another type); for secrets, where the
  // answer to every kind of wrong value is the same refusal.
  std::optional<std::string> stringOrNothing(const std::string& key) const;

 private:
  const nlohmann::json& value(const std::string& key) const;

  const nlohmann::json& data_;
};

}  // namespace peelora::server
