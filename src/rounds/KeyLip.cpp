#include "rounds/KeyLip.hpp"

namespace peelora {

Color KeyLip::shadeOf(Color face) {
  const auto shade = [](uint8_t c) { return static_cast<uint8_t>(c * 7 / 10); };
  return Color{shade(face.r), shade(face.g), shade(face.b), face.a};
}

// The lip keeps the colour the scene gave it until the face changes.
void KeyLip::start() {
  if (face) seenFace = face->color;
}

void KeyLip::update(float) {
  if (!face || !lip || face->color == seenFace) return;
  seenFace = face->color;
  lip->color = shadeOf(seenFace);
}

}  // namespace peelora
