#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/sdl/FontLibrary.hpp"
#include "platform/sdl/TextLayout.hpp"

namespace peelora {

// What SDL_ttf measures of a piece of text in a font (its width, the font's ascent and line
// height), kept from frame to frame: shaping the text to measure it cost more than drawing a
// frame of labels that stay the same. A piece not measured during a frame is dropped at its end.
class TextMeasureCache {
 public:
  TextLayout::Metrics measure(const FontLibrary::Font& font, std::string_view text);
  void endFrame();

 private:
  struct Entry {
    TextLayout::Metrics metrics;
    bool used = false;
  };
  // The font's key and the text, apart by a NUL (which neither has).
  std::unordered_map<std::string, Entry> entries_;
  std::string key_;
};

}  // namespace peelora
