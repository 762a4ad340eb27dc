/*
 * Rewrites text one UTF-8 sequence at a time: decode() yields a length and a code point, and
 * escaped() copies the bytes or writes an escape. An undecodable byte is consumed alone, so valid
 * text right after it is still recognised.
 */
#include "server/OperatorText.hpp"

#include <cstdint>
#include <cstdio>

namespace peelora::server {

namespace {

// The length of the well-formed UTF-8 sequence at the start of text and its code point; 0 when
// it is not one (overlong forms and surrogates included).
size_t decode(std::string_view text, char32_t& point) {
  auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char first = byte(0);
  size_t length = first < 0x80 ? 1 : (first >> 5) == 0x6 ? 2 : (first >> 4) == 0xE ? 3 : (first >> 3) == 0x1E ? 4 : 0;
  if (length == 0 || length > text.size()) return 0;
  // Keeps the first byte's payload bits: for C3 A9 the mask is 0x1F, leaving 3, and the loop makes
  // (3 << 6) | 0x29 = 0xE9.
  point = length == 1 ? first : first & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    point = (point << 6) | (byte(i) & 0x3F);
  }
  // Indexed by length, to refuse overlong forms: C0 AF decodes to 0x2F, below 0x80.
  static const char32_t SMALLEST[] = {0, 0, 0x80, 0x800, 0x10000};
  if (point < SMALLEST[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return 0;
  return length;
}

bool shownAsEscape(char32_t point) {
  return point < 0x20 || (point >= 0x7F && point <= 0x9F) || point == 0x200E || point == 0x200F ||
         (point >= 0x202A && point <= 0x202E) || (point >= 0x2066 && point <= 0x2069);
}

}  // namespace

std::string OperatorText::escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  char escape[16];
  while (!text.empty()) {
    char32_t point = 0;
    size_t length = decode(text, point);
    if (length == 0) {
      std::snprintf(escape, sizeof escape, "\\x%02x", static_cast<unsigned char>(text[0]));
      out += escape;
      length = 1;
    } else if (point == '\\') {
      out += "\\\\";
    } else if (point < 0x80 && shownAsEscape(point)) {
      std::snprintf(escape, sizeof escape, "\\x%02x", static_cast<unsigned>(point));
      out += escape;
    } else if (shownAsEscape(point)) {
      std::snprintf(escape, sizeof escape, "\\u{%x}", static_cast<unsigned>(point));
      out += escape;
    } else {
      out.append(text.substr(0, length));
    }
    text.remove_prefix(length);
  }
  return out;
}

}  // namespace peelora::server
