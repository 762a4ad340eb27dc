#include "server/functions/Arguments.hpp"

#include <algorithm>
#include <limits>

#include "server/functions/FunctionError.hpp"

namespace peelora::server {

namespace {
constexpr size_t MAX_DEVICE_ID_BYTES = 128;
}

Arguments::Arguments(const nlohmann::json& data) : data_(data) {
  if (!data_.is_null() && !data_.is_object()) {
    throw FunctionError::invalidArgument("\"data\" must be an object of named arguments");
  }
}

const nlohmann::json& Arguments::value(const std::string& key) const {
  if (data_.is_object()) {
    if (auto found = data_.find(key); found != data_.end() && !found->is_null()) return *found;
  }
  throw FunctionError::invalidArgument("argument \"" + key + "\" is missing");
}

std::string Arguments::string(const std::string& key) const {
  const nlohmann::json& v = value(key);
  if (!v.is_string()) throw FunctionError::invalidArgument("argument \"" + key + "\" must be a string");
  return v.get<std::string>();
}

std::string Arguments::deviceId(const std::string& key) const {
  std::string id = string(key);
  if (id.empty() || id.size() > MAX_DEVICE_ID_BYTES) {
    throw FunctionError::invalidArgument("argument \"" + key + "\" must be a device id of 1 to 128 characters");
  }
  // A zero byte would end the text early in some stores, so "abc\0def" could reach the account of "abc".
  if (std::any_of(id.begin(), id.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; })) {
    throw FunctionError::invalidArgument("argument \"" + key + "\" must not hold control characters");
  }
  return id;
}

int64_t Arguments::integer(const std::string& key) const {
  const nlohmann::json& v = value(key);
  if (v.is_number_integer()) {
    if (v.is_number_unsigned() && v.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
      throw FunctionError::invalidArgument("argument \"" + key + "\" is out of range");
    }
    return v.get<int64_t>();
  }
  throw FunctionError::invalidArgument("argument \"" + key + "\" must be a whole number");
}

int32_t Arguments::integer32(const std::string& key) const {
  int64_t v = integer(key);
  if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) {
    throw FunctionError::invalidArgument("argument \"" + key + "\" must be a 32-bit whole number");
  }
  return static_cast<int32_t>(v);
}

std::optional<std::string> Arguments::optionalString(const std::string& key) const {
  if (!data_.is_object()) return std::nullopt;
  auto found = data_.find(key);
  if (found == data_.end() || found->is_null()) return std::nullopt;
  if (!found->is_string()) throw FunctionError::invalidArgument("argument \"" + key + "\" must be a string");
  return found->get<std::string>();
}

std::optional<std::string> Arguments::stringOrNothing(const std::string& key) const {
  if (!data_.is_object()) return std::nullopt;
  auto found = data_.find(key);
  if (found == data_.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

}  // namespace peelora::server
