/*
 * Splits the part of a request target after the '?' into decoded names and values, once, in the
 * constructor; the readers then work from that map. integer and nameKey both build on text, so an
 * absent and an empty parameter look alike to them. A broken escape throws as soon as the query is
 * built, but a bad number or name only when a page reads that parameter.
 */
#include "server/console/ConsoleQuery.hpp"

#include <charconv>

#include "server/console/ConsoleError.hpp"
#include "server/domain/UserNames.hpp"

namespace peelora::server {

namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

ConsoleQuery::ConsoleQuery(const std::string& target) {
  const size_t question = target.find('?');
  if (question == std::string::npos) return;
  const std::string query = target.substr(question + 1);
  size_t start = 0;
  // After a trailing '&' start equals the size: the pair is empty and skipped, and the next start
  // ends the loop.
  while (start <= query.size()) {
    size_t end = query.find('&', start);
    if (end == std::string::npos) end = query.size();
    const std::string pair = query.substr(start, end - start);
    if (!pair.empty()) {
      const size_t equals = pair.find('=');
      // Splitting comes before decoding, so an escaped '&' or '=' (%26, %3D) stays inside its name
      // or value. Without an '=' the whole pair is the name and the value is empty.
      auto name = decode(pair.substr(0, equals));
      auto value = decode(equals == std::string::npos ? "" : pair.substr(equals + 1));
      if (!name || !value) throw ConsoleError::badRequest("The query has a broken %-escape");
      values_.emplace(*name, *value);  // the first of repeated names counts
    }
    start = end + 1;
  }
}

std::string ConsoleQuery::text(const std::string& name) const {
  auto found = values_.find(name);
  return found == values_.end() ? std::string() : found->second;
}

int64_t ConsoleQuery::integer(const std::string& name, int64_t fallback, int64_t minimum, int64_t maximum) const {
  const std::string value = text(name);
  if (value.empty()) return fallback;
  auto number = parseInteger(value);
  if (!number || *number < minimum || *number > maximum) {
    throw ConsoleError::badRequest("\"" + name + "\" must be a whole number from " + std::to_string(minimum) + " to " +
                                   std::to_string(maximum));
  }
  return *number;
}

std::string ConsoleQuery::nameKey(const std::string& name) const {
  auto key = UserNames::searchKey(text(name));
  if (!key) throw ConsoleError::badRequest("\"" + name + "\" is not UTF-8 text");
  return *key;
}

std::optional<std::string> ConsoleQuery::decode(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      out += ' ';
    } else if (text[i] == '%') {
      // Both digits must lie inside the text: "%4" has size 2, so 0 + 2 >= 2 refuses it, while
      // "%41" passes and gives 4 * 16 + 1 = 65, 'A'.
      if (i + 2 >= text.size()) return std::nullopt;
      const int high = hexValue(text[i + 1]);
      const int low = hexValue(text[i + 2]);
      if (high < 0 || low < 0) return std::nullopt;
      out += static_cast<char>(high * 16 + low);
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::optional<int64_t> ConsoleQuery::parseInteger(const std::string& text) {
  int64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character that does not fit, so end has to reach the end of the
  // text: "12x" is refused, as are a leading '+' or space and a number beyond int64_t.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace peelora::server
