#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <tuple>

#include "engine/Color.hpp"

struct SDL_Renderer;
struct SDL_Texture;
typedef struct _TTF_Font TTF_Font;

namespace peelora {

// Textures of rendered text pieces in their colour (its opacity is left to the renderer): the
// software renderer blends a colour-tinted texture several times slower than a plain one. A piece
// not drawn during a frame is dropped at the frame's end.
class TextTextureCache {
 public:
  struct Entry {
    SDL_Texture* texture = nullptr;
    int width = 0;
    int height = 0;
    uint64_t id = 0;
    bool used = false;
  };

  explicit TextTextureCache(SDL_Renderer* renderer) : renderer_(renderer) {}
  TextTextureCache(const TextTextureCache&) = delete;
  TextTextureCache& operator=(const TextTextureCache&) = delete;
  ~TextTextureCache();

  // nullptr texture for empty text or a failed render. fontKey names the font (FontLibrary::Font).
  const Entry& texture(TTF_Font* font, const std::string& fontKey, const std::string& text, Color color);
  void endFrame();

 private:
  SDL_Renderer* renderer_;
  std::map<std::tuple<std::string, std::string, uint32_t>, Entry> entries_;
};

}  // namespace peelora
