/*
 * Turns a font request into an open SDL_ttf face, going from resource path to file, then from
 * file, size and style to a cached TTF_Font. The constructor settles the default file once;
 * resolve falls back to it and remembers its answers. The font method keeps faces in open_,
 * stamping them with a rising counter that decides which one is closed when the map is full. A
 * failed open is cached as a null font, so it is not tried again while its entry stays.
 */
#include "platform/sdl/FontLibrary.hpp"

#include <SDL_ttf.h>

#include <algorithm>
#include <cctype>
#include <system_error>
#include <vector>

#include "engine/Log.hpp"

namespace peelora {

namespace {

const char* const SYSTEM_FONTS[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
};

std::string lower(std::string text) {
  // The parameter is unsigned char because std::tolower is undefined for negative values, which a
  // plain char can hold for non-ASCII bytes.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// The bundled face: a .ttf/.otf under assets/fonts, bold ones first, then by name.
std::filesystem::path bundledFont(const std::filesystem::path& root) {
  std::vector<std::filesystem::path> candidates;
  std::error_code error;
  for (const char* folder : {"fonts", "Fonts"}) {
    // A missing folder sets error instead of throwing, which ends the loop before its body runs.
    for (std::filesystem::directory_iterator it(root / folder, error), end; !error && it != end; it.increment(error)) {
      const std::string ext = lower(it->path().extension().string());
      if (it->is_regular_file() && (ext == ".ttf" || ext == ".otf")) candidates.push_back(it->path());
    }
    error.clear();
  }
  std::sort(candidates.begin(), candidates.end(), [](const auto& a, const auto& b) {
    const bool boldA = lower(a.filename().string()).find("bold") != std::string::npos;
    const bool boldB = lower(b.filename().string()).find("bold") != std::string::npos;
    // Bold sorts before regular whatever the name, so b-bold.ttf comes ahead of a.ttf.
    return boldA != boldB ? boldA : a.filename() < b.filename();
  });
  return candidates.empty() ? std::filesystem::path() : candidates.front();
}

bool faceIsBold(TTF_Font* font) {
  const char* style = TTF_FontFaceStyleName(font);
  return style != nullptr && lower(style).find("bold") != std::string::npos;
}

}  // namespace

FontLibrary::FontLibrary(AssetDirectory assets) : assets_(std::move(assets)) {
  defaultPath_ = bundledFont(assets_.root());
  if (defaultPath_.empty()) {
    for (const char* path : SYSTEM_FONTS) {
      std::error_code error;
      if (std::filesystem::is_regular_file(path, error)) {
        defaultPath_ = path;
        break;
      }
    }
  }
}

FontLibrary::~FontLibrary() {
  for (auto& [key, open] : open_) {
    if (open.font) TTF_CloseFont(open.font);
  }
}

std::filesystem::path FontLibrary::resolve(const std::string& resourcePath) {
  if (resourcePath.empty()) return defaultPath_;
  auto it = resolved_.find(resourcePath);
  if (it == resolved_.end()) {
    auto found = assets_.find(resourcePath, {".ttf", ".otf", ""});
    if (!found) Log::error("Font not found: " + resourcePath + "; using the default font");
    // The fallback is remembered too, so a missing font is searched for and logged once per path.
    it = resolved_.emplace(resourcePath, found ? *found : defaultPath_).first;
  }
  return it->second;
}

FontLibrary::Font FontLibrary::font(const std::string& resourcePath, int pixelSize, bool bold) {
  pixelSize = std::clamp(pixelSize, 1, 1024);
  // The key uses the resolved file, so two resource paths that lead to one file share a face; size
  // 24 in bold ends the key with "|24|bold".
  const std::string path = resolve(resourcePath).string();
  const std::string key = path + "|" + std::to_string(pixelSize) + (bold ? "|bold" : "");
  if (auto it = open_.find(key); it != open_.end()) {
    it->second.lastUse = ++uses_;
    return {it->second.font, key};
  }
  // Room is made before opening, so the map never exceeds MAX_OPEN; this may close a face whose
  // pointer an earlier call returned.
  if (open_.size() >= MAX_OPEN) {
    auto oldest = std::min_element(open_.begin(), open_.end(),
                                   [](const auto& a, const auto& b) { return a.second.lastUse < b.second.lastUse; });
    if (oldest->second.font) TTF_CloseFont(oldest->second.font);
    open_.erase(oldest);
  }
  TTF_Font* font = path.empty() ? nullptr : TTF_OpenFont(path.c_str(), pixelSize);
  if (font == nullptr && !reportedFailure_) {
    reportedFailure_ = true;
    Log::error("Cannot open a font (" + (path.empty() ? std::string("none found") : path) + "): " + TTF_GetError());
  }
  // The default face is already bold; only a regular face is made bold by the renderer.
  if (font != nullptr && bold && !faceIsBold(font)) TTF_SetFontStyle(font, TTF_STYLE_BOLD);
  open_[key] = Open{font, ++uses_};
  return {font, key};
}

}  // namespace peelora
