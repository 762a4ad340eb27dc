#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <utility>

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

  // The font for a resource path ("" for the default) at a size in output pixels; nullptr only
  // when no font file can be opened at all (logged once).
  TTF_Font* font(const std::string& resourcePath, int pixelSize, bool bold);

  const std::filesystem::path& defaultFontPath() const { return defaultPath_; }

 private:
  std::filesystem::path resolve(const std::string& resourcePath);

  AssetDirectory assets_;
  std::filesystem::path defaultPath_;
  std::map<std::string, std::filesystem::path> resolved_;
  std::map<std::tuple<std::string, int, bool>, TTF_Font*> open_;
  bool reportedFailure_ = false;
};

}  // namespace peelora
