/*
 * Turns values into the text form of PostgreSQL parameters. The list functions write the braces
 * and commas themselves, so an empty list gives "{}".
 */
#include "server/store/postgres/PostgresParams.hpp"

#include "server/store/StoreError.hpp"

namespace peelora::server {

const std::string& PostgresParams::text(const std::string& value) {
  if (value.find('\0') != std::string::npos) throw StoreError("text with a zero byte cannot be stored");
  return value;
}

std::string PostgresParams::bigintArray(const std::vector<int64_t>& values) {
  std::string out = "{";
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) out += ',';
    out += std::to_string(values[i]);
  }
  out += '}';
  return out;
}

std::string PostgresParams::booleanArray(const std::vector<bool>& values) {
  std::string out = "{";
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) out += ',';
    out += values[i] ? 't' : 'f';
  }
  out += '}';
  return out;
}

std::string PostgresParams::textArray(const std::vector<std::string>& values) {
  std::string out = "{";
  for (std::size_t i = 0; i < values.size(); ++i) {
    // Called only for its check: a zero byte in one element refuses the whole list.
    text(values[i]);
    if (i > 0) out += ',';
    // Quoting every element keeps commas, braces, empty texts and the word NULL as plain text.
    out += '"';
    for (char c : values[i]) {
      // The backslash goes before the character it escapes, so a"b is written as a\"b.
      if (c == '"' || c == '\\') out += '\\';
      out += c;
    }
    out += '"';
  }
  out += '}';
  return out;
}

}  // namespace peelora::server
