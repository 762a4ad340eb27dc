#pragma once

#include <cstdint>
#include <string>

namespace peelora {

// One remote configuration value. Values travel and are stored as text; the typed reads convert:
// - asInt64: the text as a decimal integer (surrounding blanks ignored, optional sign); a decimal
//   fraction is cut toward zero ("12.9" -> 12); out of range or not a number -> 0.
// - asDouble: the text as a decimal number; not a number -> 0.0.
// - asBool: "true", "1", "yes", "y", "on" (any letter case) -> true; anything else -> false.
// - asString: the text as it is.
// Defaults made from numbers and booleans keep their text form: 100 -> "100", true -> "true".
class RemoteConfigValue {
 public:
  enum class Source { Static, Default, Remote };

  RemoteConfigValue() = default;
  RemoteConfigValue(const char* text) : text_(text ? text : "") {}
  RemoteConfigValue(std::string text) : text_(std::move(text)) {}
  RemoteConfigValue(int value) : text_(std::to_string(value)) {}
  RemoteConfigValue(long value) : text_(std::to_string(value)) {}
  RemoteConfigValue(long long value) : text_(std::to_string(value)) {}
  RemoteConfigValue(bool value) : text_(value ? "true" : "false") {}
  RemoteConfigValue(double value);

  int64_t asInt64() const;
  double asDouble() const;
  bool asBool() const;
  const std::string& asString() const { return text_; }

  // Where the value came from: Static (neither default nor fetched), Default, or Remote.
  Source source() const { return source_; }
  RemoteConfigValue withSource(Source source) const;

  friend bool operator==(const RemoteConfigValue& a, const RemoteConfigValue& b) {
    return a.text_ == b.text_;
  }

 private:
  std::string text_;
  Source source_ = Source::Static;
};

}  // namespace peelora
