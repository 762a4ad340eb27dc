#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "server/store/ConsoleRecords.hpp"

namespace peelora::server {

// Pieces of the console's replies that several pages share.
class ConsoleJson {
 public:
  using Json = nlohmann::ordered_json;

  // "2026-12-24" for a day's version.
  static std::string date(int64_t day);
  // {"week", "start", "end"} in milliseconds.
  static Json week(int64_t week);
  // {"total", "offset", "limit"}, to which a page adds its list.
  static Json page(int64_t total, int64_t offset, int64_t limit);
  // A JSON object the client sent (stored as text), without the keys that name its device or
  // user; an empty object for text that is no object.
  static Json clientObject(const std::string& text);
  // The reply's text; client text that is not UTF-8 goes out with replacement characters.
  static std::string dump(const Json& body);
};

}  // namespace peelora::server
