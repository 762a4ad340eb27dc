/*
 * Converts between the stored text and the typed forms of a value. The typed reads parse the text
 * anew at each call, ignore blanks around it and answer 0, 0.0 or false instead of failing.
 * asInt64 tries an exact integer parse first and falls back to the floating-point parser that
 * asDouble uses.
 */
#include "platform/services/RemoteConfigValue.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace peelora {

namespace {

std::string trimmed(const std::string& text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) {
    ++begin;
  }
  while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) {
    --end;
  }
  return text.substr(begin, end - begin);
}

bool parseDouble(const std::string& text, double& out) {
  const std::string t = trimmed(text);
  if (t.empty()) {
    return false;
  }
  std::istringstream in(t);
  in.imbue(std::locale::classic());
  in >> out;
  return in && in.peek() == std::char_traits<char>::eof() && std::isfinite(out);
}

}  // namespace

RemoteConfigValue::RemoteConfigValue(double value) {
  std::ostringstream out;
  out.imbue(std::locale::classic());
  // 17 significant digits let a double survive the trip through text and back; 0.1 becomes
  // "0.10000000000000001".
  out.precision(17);
  out << value;
  text_ = out.str();
}

int64_t RemoteConfigValue::asInt64() const {
  std::string t = trimmed(text_);
  // from_chars takes a leading '-' but no '+', so the plus is removed.
  if (!t.empty() && t[0] == '+') {
    t.erase(0, 1);
  }
  int64_t whole = 0;
  const char* begin = t.data();
  const char* end = t.data() + t.size();
  auto [ptr, ec] = std::from_chars(begin, end, whole);
  if (ec == std::errc() && ptr == end) {
    return whole;
  }
  double number = 0.0;
  // "12.9" stops the integer parse at the dot and is cut to 12 here. The bounds stay inside the
  // int64_t range, where the cast is defined.
  if (parseDouble(t, number) && number > -9.2e18 && number < 9.2e18) {
    return static_cast<int64_t>(std::trunc(number));
  }
  return 0;
}

double RemoteConfigValue::asDouble() const {
  double number = 0.0;
  return parseDouble(text_, number) ? number : 0.0;
}

bool RemoteConfigValue::asBool() const {
  std::string t = trimmed(text_);
  std::transform(t.begin(), t.end(), t.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return t == "true" || t == "1" || t == "yes" || t == "y" || t == "on";
}

RemoteConfigValue RemoteConfigValue::withSource(Source source) const {
  RemoteConfigValue copy = *this;
  copy.source_ = source;
  return copy;
}

}  // namespace peelora
