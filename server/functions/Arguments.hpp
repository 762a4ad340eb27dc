#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace peelora::server {

// The named arguments of one call, read with their types checked once here. Every refusal is an
// INVALID_ARGUMENT FunctionError whose message names the argument.
//
// The arguments are taken straight from the request body's events (no document of the body is
// built: that was a tenth of a call's own processor time), keeping of each argument its kind
// and, for a string or a number, its value; an array or object argument is only known as one.
class Arguments {
 public:
  // The "data" of a JSON request body: an object, or absent or null for a call without data.
  static Arguments fromBody(const std::string& body);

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

  struct Value {
    enum class Kind { NUL, BOOLEAN, INTEGER, UNSIGNED, FLOAT, STRING, OTHER };
    Kind kind = Kind::NUL;
    int64_t integer = 0;
    uint64_t unsignedInteger = 0;
    std::string text;
  };
  struct Named {
    std::string key;
    Value value;
  };

 private:
  explicit Arguments(std::vector<Named> named) : named_(std::move(named)) {}
  // The argument, or null when it is absent or null.
  const Value* find(const std::string& key) const;
  const Value& value(const std::string& key) const;

  std::vector<Named> named_;  // a key given twice keeps its last value, as in a JSON object read whole
};

}  // namespace peelora::server
