/*
 * Turns a JSON request body into the flat list of named arguments that the functions read. A
 * streaming parse feeds BodyReader, which follows the nesting depth and the last top-level key to
 * pick out the members of "data"; fromBody then judges the body's shape and takes the list over.
 * The typed getters go through find, directly or by way of value, so absence and null are settled
 * in one place before a type is checked.
 */
#include "server/functions/Arguments.hpp"

#include <algorithm>
#include <limits>
#include <nlohmann/json.hpp>

#include "server/functions/FunctionError.hpp"

namespace peelora::server {

namespace {
constexpr size_t MAX_DEVICE_ID_BYTES = 128;

using Value = Arguments::Value;
using Kind = Arguments::Value::Kind;

// Reads the events of a request body: the body's own object is depth 1, "data" and its
// arguments depth 2. What lies deeper only counts as the argument that holds it.
class BodyReader : public nlohmann::json_sax<nlohmann::json> {
 public:
  bool null() override { return scalar(Value{}); }
  bool boolean(bool) override { return scalar(Value{Kind::BOOLEAN}); }
  bool number_integer(number_integer_t v) override { return scalar(Value{Kind::INTEGER, v}); }
  // The library reports non-negative whole numbers here and negative ones to number_integer, so 5
  // arrives as UNSIGNED and -5 as INTEGER; integer() has to accept both.
  bool number_unsigned(number_unsigned_t v) override { return scalar(Value{Kind::UNSIGNED, 0, v}); }
  // Only the kind is kept, since no getter returns a float. A whole number too large for 64 bits
  // also arrives here.
  bool number_float(number_float_t, const string_t&) override { return scalar(Value{Kind::FLOAT}); }
  bool string(string_t& v) override { return scalar(Value{Kind::STRING, 0, 0, std::move(v)}); }
  bool binary(binary_t&) override { return scalar(Value{Kind::OTHER}); }
  bool start_object(std::size_t) override { return open(true); }
  bool start_array(std::size_t) override { return open(false); }
  bool end_object() override { return close(); }
  bool end_array() override { return close(); }
  bool key(string_t& k) override {
    if (depth_ == 1) {
      // Reassigned at each top-level key, so the members of an object under another key are passed
      // over.
      inData_ = k == "data";
    } else if (depth_ == 2 && inData_) {
      key_ = std::move(k);
    }
    return true;
  }
  // Returning false makes sax_parse return false, which fromBody reports as a malformed body.
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

  // The body's top value was an object.
  bool bodyIsObject = false;
  // "data" as its last key of that name gave it: absent or null, an object, or something else.
  Kind data = Kind::NUL;
  bool dataIsObject = false;
  std::vector<Arguments::Named> named;

 private:
  // A value at depth 1 is the value of the key before it, and so is one at depth 2 inside "data".
  bool scalar(Value value) {
    // A repeated "data" discards what the earlier one gave: {"data":{"a":1},"data":null} ends with
    // no arguments and kind NUL, which is a call without data.
    if (depth_ == 1 && inData_) {
      data = value.kind;
      dataIsObject = false;
      named.clear();
    } else if (depth_ == 2 && inData_ && dataIsObject) {
      named.push_back({std::move(key_), std::move(value)});
    }
    return true;
  }
  bool open(bool object) {
    if (depth_ == 0) {
      bodyIsObject = object;
    } else if (depth_ == 1 && inData_) {
      // An array gets the same kind as an object, so dataIsObject tells them apart. Without it the
      // elements of an array, also at depth 2, would be taken for arguments.
      data = Kind::OTHER;
      dataIsObject = object;
      named.clear();
    } else if (depth_ == 2 && inData_ && dataIsObject) {
      // Recorded before the depth rises. The contents are then at depth 3 or more and add nothing,
      // so "a":[1,2] yields a single entry for a.
      named.push_back({std::move(key_), Value{Kind::OTHER}});
    }
    ++depth_;
    return true;
  }
  bool close() {
    --depth_;
    return true;
  }

  int depth_ = 0;
  bool inData_ = false;
  std::string key_;
};

}  // namespace

Arguments Arguments::fromBody(const std::string& body) {
  BodyReader reader;
  if (!nlohmann::json::sax_parse(body, &reader)) throw FunctionError::invalidArgument("malformed JSON body");
  if (!reader.bodyIsObject) throw FunctionError::invalidArgument("the body must be a JSON object with \"data\"");
  if (reader.data != Kind::NUL && !reader.dataIsObject) {
    throw FunctionError::invalidArgument("\"data\" must be an object of named arguments");
  }
  return Arguments(std::move(reader.named));
}

const Value* Arguments::find(const std::string& key) const {
  // Searching from the back lets the last duplicate win: with "a":1 followed by "a":null it stops
  // at the null and reports the argument as absent.
  auto found = std::find_if(named_.rbegin(), named_.rend(), [&key](const Named& named) { return named.key == key; });
  if (found == named_.rend() || found->value.kind == Kind::NUL) return nullptr;
  // Points into named_, so it must not outlive this object.
  return &found->value;
}

const Value& Arguments::value(const std::string& key) const {
  if (const Value* found = find(key)) return *found;
  throw FunctionError::invalidArgument("argument \"" + key + "\" is missing");
}

std::string Arguments::string(const std::string& key) const {
  const Value& v = value(key);
  if (v.kind != Kind::STRING) throw FunctionError::invalidArgument("argument \"" + key + "\" must be a string");
  return v.text;
}

// Bytes are tested as unsigned char because a UTF-8 byte such as 0xC3 is negative in a signed char
// and would be refused as a control character.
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
  const Value& v = value(key);
  if (v.kind == Kind::INTEGER) return v.integer;
  if (v.kind == Kind::UNSIGNED) {
    // 9223372036854775807 is the largest value the cast below keeps; 9223372036854775808 still
    // fits uint64_t and is refused here.
    if (v.unsignedInteger > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
      throw FunctionError::invalidArgument("argument \"" + key + "\" is out of range");
    }
    return static_cast<int64_t>(v.unsignedInteger);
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
  const Value* found = find(key);
  if (found == nullptr) return std::nullopt;
  if (found->kind != Kind::STRING) throw FunctionError::invalidArgument("argument \"" + key + "\" must be a string");
  return found->text;
}

std::optional<std::string> Arguments::stringOrNothing(const std::string& key) const {
  const Value* found = find(key);
  if (found == nullptr || found->kind != Kind::STRING) return std::nullopt;
  return found->text;
}

}  // namespace peelora::server
