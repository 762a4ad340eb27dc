/*
 * Turns user names into the forms under which they are compared. key() decodes the bytes itself to
 * count characters and apply the name rules, then folds the text through ICU; searchKey() folds
 * without those rules, and skeleton() goes on from the folded text to ICU's confusable skeleton.
 * The ICU calls work on UTF-16, so text passes through toUtf16() and toUtf8() on its way. ICU
 * failures become exceptions, while a refused name is an empty optional.
 */
#include "server/domain/UserNames.hpp"

#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/uspoof.h>
#include <unicode/ustring.h>

#include <stdexcept>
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
    // Each following byte adds six bits: E2 82 AC starts as 2, becomes 0x82 and then 0x20AC, the
    // euro sign. Text that ends inside a character is refused.
    for (int k = 1; k <= extra; ++k) {
      if (i + k >= text.size()) return std::nullopt;
      auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return std::nullopt;
      c = (c << 6) | (next & 0x3F);
    }
    static constexpr char32_t MIN_FOR_LENGTH[] = {0, 0x80, 0x800, 0x10000};
    // C0 80 decodes to 0, below the 0x80 that a two-byte form must reach, so it is refused as
    // overlong.
    if (c < MIN_FOR_LENGTH[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
    out.push_back(c);
    i += static_cast<size_t>(extra) + 1;
  }
  return out;
}

// Controls, and the characters that change or hide nothing visible: format characters (bidi
// controls, soft hyphen, zero-width joiners, tags) and the default-ignorable ones.
bool isRefused(char32_t c) {
  auto point = static_cast<UChar32>(c);
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029 || u_charType(point) == U_FORMAT_CHAR ||
         u_hasBinaryProperty(point, UCHAR_DEFAULT_IGNORABLE_CODE_POINT);
}

bool isBlank(char32_t c) { return u_isUWhiteSpace(static_cast<UChar32>(c)); }

void check(UErrorCode status, const char* what) {
  // ICU's warnings do not count as failures. The conversions here fill their buffers to the last
  // unit, which leaves no room for a terminator and gives such a warning.
  if (U_FAILURE(status)) throw std::runtime_error(std::string(what) + ": " + u_errorName(status));
}

std::u16string toUtf16(std::string_view text) {
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = 0;
  // This call only measures. The overflow it reports has to be reset, because ICU functions do
  // nothing when handed a failed status. Malformed bytes become U+FFFD, which matters for
  // skeleton() alone, as key() and searchKey() decode first.
  u_strFromUTF8WithSub(nullptr, 0, &length, text.data(), static_cast<int32_t>(text.size()), 0xFFFD, nullptr, &status);
  if (status == U_BUFFER_OVERFLOW_ERROR) status = U_ZERO_ERROR;
  std::u16string out(static_cast<size_t>(length), u'\0');
  u_strFromUTF8WithSub(out.data(), length, nullptr, text.data(), static_cast<int32_t>(text.size()), 0xFFFD, nullptr,
                       &status);
  check(status, "UTF-8 to UTF-16");
  return out;
}

std::string toUtf8(const std::u16string& text) {
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = 0;
  u_strToUTF8(nullptr, 0, &length, text.data(), static_cast<int32_t>(text.size()), &status);
  if (status == U_BUFFER_OVERFLOW_ERROR) status = U_ZERO_ERROR;
  std::string out(static_cast<size_t>(length), '\0');
  u_strToUTF8(out.data(), length, nullptr, text.data(), static_cast<int32_t>(text.size()), &status);
  check(status, "UTF-16 to UTF-8");
  return out;
}

// NFKC with full case folding (ICU's NFKC_Casefold, which also drops default-ignorable characters).
std::u16string folded(std::string_view name) {
  UErrorCode status = U_ZERO_ERROR;
  const UNormalizer2* normalizer = unorm2_getNFKCCasefoldInstance(&status);
  check(status, "NFKC_Casefold");
  std::u16string text = toUtf16(name);
  int32_t length = unorm2_normalize(normalizer, text.data(), static_cast<int32_t>(text.size()), nullptr, 0, &status);
  if (status == U_BUFFER_OVERFLOW_ERROR) status = U_ZERO_ERROR;
  std::u16string out(static_cast<size_t>(length), u'\0');
  unorm2_normalize(normalizer, text.data(), static_cast<int32_t>(text.size()), out.data(), length, &status);
  check(status, "NFKC_Casefold");
  return out;
}

// The checker is configured once and only read afterwards, which ICU allows from any thread.
const USpoofChecker& spoofChecker() {
  // Opened on first use; if that throws, the next call tries again. It stays open until the
  // process ends.
  static USpoofChecker* checker = [] {
    UErrorCode status = U_ZERO_ERROR;
    USpoofChecker* opened = uspoof_open(&status);
    check(status, "spoof checker");
    return opened;
  }();
  return *checker;
}

}  // namespace

std::optional<std::string> UserNames::key(std::string_view name) {
  auto characters = decode(name);
  if (!characters) return std::nullopt;
  // Characters are counted before folding: "Straße" has 6 in 7 bytes and passes, though its key
  // "strasse" has 7. A key can therefore be longer than MAX_LENGTH.
  auto count = static_cast<int>(characters->size());
  if (count < MIN_LENGTH || count > MAX_LENGTH) return std::nullopt;
  if (isBlank(characters->front()) || isBlank(characters->back())) return std::nullopt;
  for (char32_t c : *characters) {
    if (isRefused(c)) return std::nullopt;
  }
  return toUtf8(folded(name));
}

std::optional<std::string> UserNames::searchKey(std::string_view text) {
  // Empty text is valid and gives an empty key, and so does text of zero-width characters alone,
  // which folding drops.
  if (!decode(text)) return std::nullopt;
  return toUtf8(folded(text));
}

std::string UserNames::skeleton(std::string_view name) {
  std::u16string text = folded(name);
  if (text.empty()) return {};
  UErrorCode status = U_ZERO_ERROR;
  const USpoofChecker* checker = &spoofChecker();
  int32_t length = uspoof_getSkeleton(checker, 0, text.data(), static_cast<int32_t>(text.size()), nullptr, 0, &status);
  if (status == U_BUFFER_OVERFLOW_ERROR) status = U_ZERO_ERROR;
  std::u16string out(static_cast<size_t>(length), u'\0');
  uspoof_getSkeleton(checker, 0, text.data(), static_cast<int32_t>(text.size()), out.data(), length, &status);
  check(status, "confusable skeleton");
  return toUtf8(out);
}

}  // namespace peelora::server
