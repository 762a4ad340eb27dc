/*
 * Decodes UTF-8 with ICU to upper-case the first code point or to count UTF-16 units.
 */
#include "core/TextCase.hpp"

#include <unicode/locid.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

namespace peelora {

std::string TextCase::firstCharToUpper(std::string_view utf8) {
  if (utf8.empty()) return std::string(utf8);
  int32_t end = 0;
  UChar32 first = 0;
  const auto* bytes = reinterpret_cast<const uint8_t*>(utf8.data());
  // Moves end just past the first code point: 2 for "émile", so the append below starts at "m".
  U8_NEXT(bytes, end, static_cast<int32_t>(utf8.size()), first);
  if (first < 0) return std::string(utf8);
  icu::UnicodeString upper(first);
  upper.toUpper(icu::Locale::getDefault());
  std::string result;
  upper.toUTF8String(result);
  result.append(utf8.substr(static_cast<size_t>(end)));
  return result;
}

size_t TextCase::utf16Length(std::string_view utf8) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(utf8.data());
  const auto length = static_cast<int32_t>(utf8.size());
  size_t units = 0;
  for (int32_t i = 0; i < length;) {
    UChar32 c = 0;
    U8_NEXT(bytes, i, length, c);
    // Broken bytes decode to a negative value and so count one; "a" plus an emoji beyond 0xFFFF
    // gives 3.
    units += c > 0xFFFF ? 2 : 1;
  }
  return units;
}

}  // namespace peelora
