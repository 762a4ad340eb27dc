// The browser build's TextCase: the browser's own Unicode tables (String.toLocaleUpperCase in the
// page's language) instead of ICU, which would add megabytes of data to the download.
#include "core/TextCase.hpp"

#include <emscripten.h>

#include <cstdlib>
#include <memory>

namespace peelora {

namespace {

EM_JS(char*, allocateFirstCharToUpper, (const char* text, int length), {
  const value = UTF8ToString(text, length);
  if (value.length === 0) return allocateUTF8(value);
  const first = String.fromCodePoint(value.codePointAt(0));
  return allocateUTF8(first.toLocaleUpperCase() + value.slice(first.length));
});

EM_JS(int, utf16LengthOf, (const char* text, int length), { return UTF8ToString(text, length).length; });

}  // namespace

std::string TextCase::firstCharToUpper(std::string_view utf8) {
  const std::string text(utf8);
  std::unique_ptr<char, decltype(&std::free)> upper(allocateFirstCharToUpper(text.c_str(), static_cast<int>(text.size())),
                                                    &std::free);
  return upper ? std::string(upper.get()) : text;
}

size_t TextCase::utf16Length(std::string_view utf8) {
  const std::string text(utf8);
  return static_cast<size_t>(utf16LengthOf(text.c_str(), static_cast<int>(text.size())));
}

}  // namespace peelora
