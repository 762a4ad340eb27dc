#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "engine/Color.hpp"
#include "engine/Component.hpp"
#include "engine/GameObject.hpp"
#include "engine/Image.hpp"
#include "engine/Ref.hpp"
#include "engine/Vec.hpp"
#include "rounds/DrawTextureGrid.hpp"

namespace peelora {

// A freehand scratch cover over the whole screen, drawn in the immediate-mode GUI pass: a coarse
// black texture (one pixel a cell of about 30 x 30 screen pixels) whose cells the held pointer
// erases, along a straight line between two GUI events so a fast swipe leaves a continuous track.
class DrawTexture : public Component {
 public:
  int32_t width = 0;
  int32_t height = 0;
  int32_t textureWidth = 0;
  int32_t textureHeight = 0;
  // What shows on top of the cover. The engine has no cameras: this is the object whose layer
  // (a canvas ordered above the GUI pass) the scene puts in front; the cover does not draw it.
  Ref<GameObject> foregroundCam;

  void start() override;
  void onGui(Gui& gui) override;

  // Every pixel set to `fillColor`; not yet sent to the graphics device.
  static std::shared_ptr<Image> createNewTexture(Color fillColor, int32_t width, int32_t height);
  void scratch(int32_t x, int32_t y);
  void scratchLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

  const std::shared_ptr<Image>& cover() const { return texture; }

 private:
  void setUp(Vec2 screenSize);

  std::shared_ptr<Image> texture;
  std::optional<DrawTextureGrid> grid;
  // (0, 0) stands for no previous position: the next held event starts a new stroke.
  Vec2 lastMousePosition{};
};

}  // namespace peelora
