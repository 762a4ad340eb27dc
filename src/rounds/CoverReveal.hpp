#pragma once

#include "engine/Component.hpp"
#include "engine/Ref.hpp"
#include "engine/SpriteRenderer.hpp"

namespace peelora {

// On the card's cover in the guessing round: once the whole picture is shown under it, the
// cover fades away instead of vanishing, so the reveal reads as the last of the foil coming off.
class CoverReveal : public Component {
 public:
  static constexpr float FADE_SECONDS = 0.35f;

  Ref<SpriteRenderer> wholePicture;

  void update(float dt) override;

 private:
  float faded = 0.0f;
};

}  // namespace peelora
