/*
 * Cuts a PostgreSQL address into the text before its query and the query's parts, and builds two
 * strings from them, one to connect with and one for logs. The constructor does all the work: a
 * pool_size part goes into neither string and sets the pool's size instead.
 */
#include "server/store/postgres/PostgresAddress.hpp"

#include <charconv>
#include <string_view>
#include <vector>

#include "server/store/StoreError.hpp"

namespace peelora::server {

namespace {

// Empty parts are dropped: "a=1&&b=2&" gives "a=1" and "b=2". The last part sets start to one past
// the size, which ends the loop.
std::vector<std::string> splitQuery(std::string_view query) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= query.size()) {
    std::size_t end = query.find('&', start);
    if (end == std::string_view::npos) end = query.size();
    if (end > start) parts.emplace_back(query.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// No parts give an empty string, so an address whose only key was pool_size loses its "?" too.
std::string joinQuery(const std::vector<std::string>& parts) {
  std::string joined;
  for (const std::string& part : parts) {
    joined += joined.empty() ? "?" : "&";
    joined += part;
  }
  return joined;
}

// A part without "=" is its own key, because substr with npos takes the whole text.
std::string keyOf(const std::string& part) { return part.substr(0, part.find('=')); }

}  // namespace

PostgresAddress::PostgresAddress(const std::string& url) {
  std::size_t schemeEnd = url.find("://");
  std::string scheme = schemeEnd == std::string::npos ? std::string() : url.substr(0, schemeEnd);
  if (scheme != "postgresql" && scheme != "postgres") {
    throw StoreError("a PostgreSQL address starts with postgresql:// or postgres://");
  }
  std::size_t queryStart = url.find('?');
  std::string base = url.substr(0, queryStart);
  std::vector<std::string> parts =
      queryStart == std::string::npos ? std::vector<std::string>() : splitQuery(std::string_view(url).substr(queryStart + 1));

  std::vector<std::string> forLibpq;
  std::vector<std::string> forLog;
  for (const std::string& part : parts) {
    std::string key = keyOf(part);
    if (key == "pool_size") {
      std::string value = part.size() > key.size() ? part.substr(key.size() + 1) : std::string();
      std::size_t size = 0;
      auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), size);
      // from_chars stops at the first character that is not a digit, so the check of end refuses
      // "12x"; an empty or overflowing value sets error.
      if (error != std::errc() || end != value.data() + value.size() || size == 0 || size > MAX_POOL_SIZE) {
        throw StoreError("pool_size of the PostgreSQL address must be a whole number from 1 to " +
                         std::to_string(MAX_POOL_SIZE));
      }
      // When the key is repeated, the last value holds.
      poolSize_ = size;
      continue;
    }
    forLibpq.push_back(part);
    if (key != "password") forLog.push_back(part);
  }
  connection_ = base + joinQuery(forLibpq);

  // The user part ends at the last '@' before the host; a password follows the first ':' in it.
  std::string redactedBase = base;
  std::size_t authorityStart = schemeEnd + 3;
  std::size_t pathStart = base.find('/', authorityStart);
  // Searching backwards from the first "/" after the host ignores an "@" in the database name.
  std::size_t at = base.rfind('@', pathStart == std::string::npos ? std::string::npos : pathStart);
  if (at != std::string::npos && at >= authorityStart) {
    std::size_t colon = base.find(':', authorityStart);
    if (colon != std::string::npos && colon < at) redactedBase.erase(colon, at - colon);
  }
  redacted_ = redactedBase + joinQuery(forLog);
}

}  // namespace peelora::server
