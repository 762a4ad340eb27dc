#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace peelora::server {

// The query parameters of a console request ("?a=1&b=x%20y"), decoded, with the readers the
// pages share. A malformed value is a ConsoleError 400 naming the parameter.
class ConsoleQuery {
 public:
  static constexpr int64_t DEFAULT_LIMIT = 50;
  static constexpr int64_t MOST_LIMIT = 100;

  explicit ConsoleQuery(const std::string& target);

  // The parameter's text; empty when absent.
  std::string text(const std::string& name) const;
  // A whole number from minimum to maximum, or fallback when the parameter is absent or empty.
  int64_t integer(const std::string& name, int64_t fallback, int64_t minimum, int64_t maximum) const;
  // The parameter folded as user names are for their keys; empty when absent.
  std::string nameKey(const std::string& name) const;
  int64_t offset() const { return integer("offset", 0, 0, INT32_MAX); }
  int64_t limit() const { return integer("limit", DEFAULT_LIMIT, 1, MOST_LIMIT); }

  // "%41+b" is "A b"; nullopt for a broken escape.
  static std::optional<std::string> decode(const std::string& text);
  // A whole decimal number of the whole text, or nullopt.
  static std::optional<int64_t> parseInteger(const std::string& text);

 private:
  std::map<std::string, std::string> values_;
};

}  // namespace peelora::server
