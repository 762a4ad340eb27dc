/*
 * Answers repeated text measurements from a map whose entries are marked when asked for; endFrame
 * erases the unmarked ones and clears the other marks for the next frame.
 */
#include "platform/sdl/TextMeasureCache.hpp"

#include <SDL_ttf.h>

namespace peelora {

TextLayout::Metrics TextMeasureCache::measure(const FontLibrary::Font& font, std::string_view text) {
  TextLayout::Metrics m;
  if (font.font == nullptr) return m;
  // The key is built in a member so that its buffer is reused across calls.
  key_.assign(font.key).push_back('\0');
  key_.append(text);
  auto [it, added] = entries_.try_emplace(key_);
  it->second.used = true;
  if (!added) return it->second.metrics;
  m.ascent = static_cast<float>(TTF_FontAscent(font.font));
  m.height = static_cast<float>(TTF_FontHeight(font.font));
  int w = 0;
  // SDL_ttf needs a terminating NUL, which a string_view does not promise, hence the copy.
  if (!text.empty()) TTF_SizeUTF8(font.font, std::string(text).c_str(), &w, nullptr);
  m.width = static_cast<float>(w);
  it->second.metrics = m;
  return m;
}

void TextMeasureCache::endFrame() {
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (!it->second.used) {
      it = entries_.erase(it);
    } else {
      it->second.used = false;
      ++it;
    }
  }
}

}  // namespace peelora
