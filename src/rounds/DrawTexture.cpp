/*
 * Turns held-pointer positions into erased cells of a small black image, which the GUI pass draws
 * over the screen rectangle. `setUp` has to come before any scratching, because both scratch
 * methods use `grid` and `texture` unchecked; `start` does it, or else the first GUI event.
 */
#include "rounds/DrawTexture.hpp"

#include "engine/Gui.hpp"
#include "engine/Input.hpp"
#include "engine/Renderer.hpp"

namespace peelora {

void DrawTexture::start() { setUp(Input::screenSize()); }

void DrawTexture::setUp(Vec2 screenSize) {
  width = static_cast<int32_t>(screenSize.x);
  height = static_cast<int32_t>(screenSize.y);
  grid.emplace(width, height);
  textureWidth = grid->textureWidth();
  textureHeight = grid->textureHeight();
  // Sized from the grid, so each cell the grid reports is a pixel of the image: a 1080 x 1920
  // screen gives 36 x 64.
  texture = createNewTexture(Color::black(), textureWidth, textureHeight);
}

std::shared_ptr<Image> DrawTexture::createNewTexture(Color fillColor, int32_t w, int32_t h) {
  auto image = std::make_shared<Image>(w, h);
  image->fill(fillColor);
  return image;
}

void DrawTexture::scratch(int32_t x, int32_t y) {
  grid->scratch(x, y, [this](int32_t column, int32_t row) { texture->setPixel(column, row, Color::clear()); });
}

void DrawTexture::scratchLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  grid->scratchLine(x1, y1, x2, y2,
                    [this](int32_t column, int32_t row) { texture->setPixel(column, row, Color::clear()); });
}

void DrawTexture::onGui(Gui& gui) {
  if (!texture) setUp(gui.screenSize());
  if (gui.pointerHeld()) {
    const Vec2 position = gui.mousePosition();
    const auto x = static_cast<int32_t>(position.x);
    const auto y = static_cast<int32_t>(position.y);
    if (lastMousePosition == Vec2{}) {
      scratch(x, y);
    } else {
      scratchLine(static_cast<int32_t>(lastMousePosition.x), static_cast<int32_t>(lastMousePosition.y), x, y);
    }
    lastMousePosition = position;
  } else {
    // Forgetting the position on release keeps the next press from being joined to this stroke by
    // a line.
    lastMousePosition = Vec2{};
  }
  // Sent on every event, changed or not; the cover is 1/900 of the screen, so this stays cheap.
  texture->markChanged();
  gui.drawTexture(Rect{0, 0, static_cast<float>(width), static_cast<float>(height)}, *texture, ScaleMode::ScaleToFit);
}

}  // namespace peelora
