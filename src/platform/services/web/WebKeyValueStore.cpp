/*
 * Stores typed values as strings in the browser's localStorage. Getters and setters go through
 * read() and write(), which add the key prefix and handle the type letter, and small JavaScript
 * functions do the actual access. Exceptions are caught on the JavaScript side, so a refused read
 * looks like an absent key.
 */
#include "platform/services/web/WebKeyValueStore.hpp"

#include <emscripten.h>

#include <charconv>
#include <cstdlib>
#include <memory>

#include "engine/Log.hpp"

namespace peelora {

namespace {

// Returns a malloc'ed copy of the stored value, or null when the key is absent (or storage is
// refused, as in some private windows).
EM_JS(char*, storageGet, (const char* key), {
  try {
    const value = window.localStorage.getItem(UTF8ToString(key));
    return value === null ? 0 : allocateUTF8(value);
  } catch (e) {
    return 0;
  }
});

EM_JS(int, storageSet, (const char* key, const char* value), {
  try {
    window.localStorage.setItem(UTF8ToString(key), UTF8ToString(value));
    // setItem throws when the browser refuses, for instance when the quota is full; the 1 or 0
    // tells write() whether to log.
    return 1;
  } catch (e) {
    return 0;
  }
});

EM_JS(void, storageRemove, (const char* key), {
  try {
    window.localStorage.removeItem(UTF8ToString(key));
  } catch (e) {
  }
});

}  // namespace

WebKeyValueStore::WebKeyValueStore(std::string prefix) : prefix_(std::move(prefix)) {}

std::optional<std::string> WebKeyValueStore::read(const std::string& key, char type) {
  // The JavaScript side allocates the copy with malloc, so it must be released with free, here on
  // every return path.
  std::unique_ptr<char, decltype(&std::free)> value(storageGet((prefix_ + key).c_str()), &std::free);
  // A stored "i42" read as INTEGER gives "42", and read as TEXT gives nothing; an empty stored
  // string matches neither letter.
  if (!value || value.get()[0] != type) return std::nullopt;
  return std::string(value.get() + 1);
}

void WebKeyValueStore::write(const std::string& key, char type, const std::string& value) {
  if (!storageSet((prefix_ + key).c_str(), (std::string(1, type) + value).c_str())) {
    Log::error("The browser refused to store " + key);
  }
}

std::string WebKeyValueStore::getString(const std::string& key, const std::string& defaultValue) {
  return read(key, TEXT).value_or(defaultValue);
}

void WebKeyValueStore::setString(const std::string& key, const std::string& value) { write(key, TEXT, value); }

int64_t WebKeyValueStore::getInt(const std::string& key, int64_t defaultValue) {
  const std::optional<std::string> text = read(key, INTEGER);
  if (!text) return defaultValue;
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
  // The whole text must be one number that fits: "42" gives 42, while "42x", an empty text or an
  // overflowing number gives the default.
  return text->empty() || error != std::errc() || end != text->data() + text->size() ? defaultValue : value;
}

void WebKeyValueStore::setInt(const std::string& key, int64_t value) { write(key, INTEGER, std::to_string(value)); }

bool WebKeyValueStore::hasKey(const std::string& key) {
  // Looks at the raw entry instead of read(), so a value of either type counts.
  std::unique_ptr<char, decltype(&std::free)> value(storageGet((prefix_ + key).c_str()), &std::free);
  return value != nullptr;
}

void WebKeyValueStore::deleteKey(const std::string& key) { storageRemove((prefix_ + key).c_str()); }

}  // namespace peelora
