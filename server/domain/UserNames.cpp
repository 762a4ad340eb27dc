#include "server/domain/UserNames.hpp"

#include <locale.h>
#include <wctype.h>

#include <vector>

namespace peelora::server {

namespace {

// Decodes strict UTF-8 (no overlong forms, no surrogates); nullopt when the text is not UTF-8.
std::optional<std::vector<char32_t>> decode(std::string_view text) {
  std::vector<char32_t> out;
  size_t i = 0;
  while (i < text.size()) {
    auto byte = static_cast<unsigned char>(text[i]);
    int extra = 0;
    char32_t c = 0;
    if (byte < 0x80) {
      c = byte;
    } else if ((byte & 0xE0) == 0xC0) {
      c = byte & 0x1F;
      extra = 1;
    } else if ((byte & 0xF0) == 0xE0) {
      c = byte & 0x0F;
      extra = 2;
    } else if ((byte & 0xF8) == 0xF0) {
      c = byte & 0x07;
      extra = 3;
    } else {
      return std::nullopt;
    }
    for (int k = 1; k <= extra; ++k) {
      if (i + k >= text.size()) return std::nullopt;
      auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return std::nullopt;
      c = (c << 6) | (next & 0x3F);
    }
    static constexpr char32_t MIN_FOR_LENGTH[] = {0, 0x80, 0x800, 0x10000};
    if (c < MIN_FOR_LENGTH[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
    out.push_back(c);
    i += static_cast<size_t>(extra) + 1;
  }
  return out;
}

void encode(char32_t c, std::string& out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

bool isControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029; }

bool isBlank(char32_t c) {
  switch (c) {
    case 0x20: case 0xA0: case 0x1680: case 0x180E: case 0x200B: case 0x202F: case 0x205F: case 0x3000: case 0xFEFF:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

// A locale object of its own, so that case mapping never depends on the process's locale.
locale_t unicodeLocale() {
  static locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  return locale;
}

char32_t fold(char32_t c) {
  locale_t locale = unicodeLocale();
  if (locale == static_cast<locale_t>(nullptr)) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
  // Upper then lower, so that variants of one letter (final and medial sigma) fold together.
  auto upper = static_cast<wint_t>(towupper_l(static_cast<wint_t>(c), locale));
  return static_cast<char32_t>(towlower_l(upper, locale));
}

}  // namespace

std::optional<std::string> UserNames::key(std::string_view name) {
  auto characters = decode(name);
  if (!characters) return std::nullopt;
  auto count = static_cast<int>(characters->size());
  if (count < MIN_LENGTH || count > MAX_LENGTH) return std::nullopt;
  if (isBlank(characters->front()) || isBlank(characters->back())) return std::nullopt;
  std::string key;
  for (char32_t c : *characters) {
    if (isControl(c)) return std::nullopt;
    encode(fold(c), key);
  }
  return key;
}

}  // namespace peelora::server
