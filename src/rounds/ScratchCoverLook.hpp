#pragma once

#include "engine/Image.hpp"
#include "rounds/ScratchCoverModel.hpp"

namespace peelora {

// What the scratch card's cover looks like: brushed silver foil with a sheen and a pattern of
// embossed diamonds, shown through the cover's coverage mask so the brush's edge stays soft.
class ScratchCoverLook {
 public:
  // Paints the opaque foil into `foil`.
  static void paintFoil(Image& foil);
  // Writes the foil into `cover` with the mask as alpha, within `area` only.
  static void compose(const Image& foil, const ScratchCoverModel& model, const ScratchCoverModel::Rect& area,
                      Image& cover);
};

}  // namespace peelora
