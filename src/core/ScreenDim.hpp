#pragma once

#include <optional>

#include "engine/UiImage.hpp"

namespace peelora {

// The translucent layer over the whole screen under a dialog or an overlay. However many of them
// are up at once (the error screen over a loading screen, the info panel over the options), the
// scene is dimmed once: a dim draws only while no dim of a higher layer is on the screen. It
// stops clicks either way, as any image does.
class ScreenDim : public UiImage {
 public:
  ScreenDim();
  ~ScreenDim() override;
  ScreenDim(const ScreenDim&) = delete;
  ScreenDim& operator=(const ScreenDim&) = delete;

  void draw(Renderer& renderer) const override;

 private:
  // The sorting order of the canvas layer it is drawn in; nothing while it is not on the screen.
  std::optional<int> shownLayer() const;
};

}  // namespace peelora
