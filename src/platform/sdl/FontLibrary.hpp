#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

#include "platform/sdl/AssetDirectory.hpp"

typedef struct _TTF_Font TTF_Font;

namespace peelora {

// Open SDL_ttf fonts by file and pixel size. The default font is the one bundled under
// assets/fonts (a bold face preferred), else a system font, so the game always has a face to
// draw with. Main thread only; needs TTF_Init() first.
class FontLibrary {
 public:
  explicit FontLibrary(AssetDirectory assets);
  FontLibrary(const FontLibrary&) = delete;
  FontLibrary& operator=(const FontLibrary&) = delete;
  ~FontLibrary();

  struct Font {
    TTF_Font* font = nullptr;
    // Names file, size and style; stays the same for the same request, unlike the pointer, which
    // a closed font's successor may reuse.
    std::string key;
  };

  // At most this many faces stay open; the least recently used one is closed first. Sizes
  // change with the window, so without a bound a resize drag would open a face per pixel size.
  static constexpr size_t MAX_OPEN = 48;

  // The font for a resource path ("" for the default) at a size in output pixels. Its font is
  // null only when no font file can be opened at all (logged once). The pointer is good until
  // the next call.
  Font font(const std::string& resourcePath, int pixelSize, bool bold);
  size_t openCount() const { return open_.size(); }

  const std::filesystem::path& defaultFontPath() const { return defaultPath_; }

 private:
  std::filesystem::path resolve(const std::string& resourcePath);

  AssetDirectory assets_;
  std::filesystem::path defaultPath_;
  std::map<std::string, std::filesystem::path> resolved_;
  struct Open {
    TTF_Font* font = nullptr;
    uint64_t lastUse = 0;
  };
  std::map<std::string, Open> open_;
  uint64_t uses_ = 0;
  bool reportedFailure_ = false;
};

}  // namespace peelora
