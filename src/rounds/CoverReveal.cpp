/*
 * Waits until the whole picture has a sprite, then lowers the cover's alpha frame by frame and
 * deactivates the object once `faded` reaches 1.
 */
#include "rounds/CoverReveal.hpp"

#include <algorithm>

#include "engine/GameObject.hpp"
#include "engine/UiImage.hpp"

namespace peelora {

void CoverReveal::update(float dt) {
  if (!wholePicture || !wholePicture->sprite) return;
  UiImage* cover = gameObject().getComponent<UiImage>();
  if (!cover) return;
  faded = std::min(faded + dt / FADE_SECONDS, 1.0f);
  cover->color.a = static_cast<uint8_t>(255.0f * (1.0f - faded));
  if (faded >= 1.0f) gameObject().setActive(false);
}

}  // namespace peelora
