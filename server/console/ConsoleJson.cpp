/*
 * Holds the shared steps for building console replies: dates and weeks, the paging fields,
 * cleaning client JSON and writing the final text. The functions keep no state, so pages can call
 * them in any order.
 */
#include "server/console/ConsoleJson.hpp"

#include <cctype>
#include <chrono>
#include <cstdio>

#include "server/domain/Calendar.hpp"

namespace peelora::server {

namespace {

// Keys under which a client may send the id of its device; compared without case and "_".
bool namesAnId(const std::string& key) {
  std::string plain;
  for (char c : key) {
    // "User-ID", "user_id" and "userId" all become "userid".
    if (c != '_' && c != '-') plain += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return plain == "userid" || plain == "deviceid";
}

}  // namespace

std::string ConsoleJson::date(int64_t day) {
  // The day is counted from 1970-01-01, so 0 gives "1970-01-01" and 31 gives "1970-02-01".
  const std::chrono::year_month_day civil{std::chrono::sys_days{std::chrono::days{day}}};
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(civil.year()),
                static_cast<unsigned>(civil.month()), static_cast<unsigned>(civil.day()));
  return text;
}

ConsoleJson::Json ConsoleJson::week(int64_t week) {
  Json body;
  body["week"] = week;
  body["start"] = Calendar::weekStart(week) * 1000;
  // The end is the start of the next week, so it is itself outside the week.
  body["end"] = Calendar::weekStart(week + 1) * 1000;
  return body;
}

ConsoleJson::Json ConsoleJson::page(int64_t total, int64_t offset, int64_t limit) {
  Json body;
  body["total"] = total;
  body["offset"] = offset;
  body["limit"] = limit;
  return body;
}

ConsoleJson::Json ConsoleJson::clientObject(const std::string& text) {
  Json parsed = Json::parse(text, nullptr, false);
  if (!parsed.is_object()) return Json::object();
  for (auto it = parsed.begin(); it != parsed.end();) {
    // erase returns the iterator after the removed key, so the loop must not advance again.
    it = namesAnId(it.key()) ? parsed.erase(it) : std::next(it);
  }
  return parsed;
}

std::string ConsoleJson::dump(const Json& body) {
  // The library's default handler would throw on invalid UTF-8.
  return body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace peelora::server
