#pragma once

#include <memory>

#include "engine/Sprite.hpp"

namespace peelora {

// The menus' icons, painted in code once: a round badge with a white loudspeaker, with sound
// waves while sound is on and a cross while it is off.
class MenusArt {
 public:
  static std::shared_ptr<Sprite> soundOn();
  static std::shared_ptr<Sprite> soundOff();
};

}  // namespace peelora
