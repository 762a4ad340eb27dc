#pragma once

#include <cstdint>

namespace peelora {

// The picture on the card, in pixels. The same numbers as SharedData::IMAGE_WIDTH and
// IMAGE_HEIGHT of the game core; kept here so the pure fitting math needs nothing else.
inline constexpr int32_t CARD_WIDTH = 550;
inline constexpr int32_t CARD_HEIGHT = 600;

}  // namespace peelora
