#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace peelora {

// Upper-casing and measuring of UTF-8 text the way a player reads it, by the current locale's
// rules for every script that has case (ICU), not only ASCII.
class TextCase {
 public:
  // The first character upper-cased ("émile" -> "Émile", "ωmega" -> "Ωmega", Turkish "i" -> "İ"
  // in a Turkish locale), the rest unchanged. The upper case may be longer ("ß" -> "SS").
  // Text that does not start with valid UTF-8 comes back as it is.
  static std::string firstCharToUpper(std::string_view utf8);
  // The number of UTF-16 code units: one per character, two for one outside the Basic
  // Multilingual Plane (most emoji). Broken bytes count one each.
  static size_t utf16Length(std::string_view utf8);
};

}  // namespace peelora
