/*
 * Draws the label's own runs eight times in the rim colour, each copy shifted by the scaled width
 * in another direction. Style, runs and box come from the label and transform at every draw, so
 * the rim follows changes of text or size.
 */
#include "rounds/TextOutline.hpp"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.hpp"
#include "engine/Renderer.hpp"
#include "engine/Text.hpp"
#include "engine/Transform.hpp"

namespace peelora {

void TextOutline::draw(Renderer& renderer) const {
  const Text* label = gameObject().getComponent<Text>();
  if (!label || !label->enabled() || label->text.empty()) return;
  TextStyle style = label->drawnStyle();
  style.color = color;
  // Fades with the label.
  style.color.a = static_cast<uint8_t>(color.a * label->color.a / 255);
  const Vec3 scale = transform().lossyScale();
  // The smaller axis scale counts, without its sign so that a mirrored label keeps its rim: width
  // 5 at scale (2, -1) gives 5.
  const float w = width * std::min(std::fabs(scale.x), std::fabs(scale.y));
  const std::vector<TextRun> runs = label->drawnRuns();
  const Rect box = transform().worldRect();
  // Eight copies around the text make an even rim at any size.
  for (int i = 0; i < 8; ++i) {
    const float angle = static_cast<float>(i) * 3.14159265f / 4.0f;
    const Rect moved{box.x + w * std::cos(angle), box.y + w * std::sin(angle), box.width, box.height};
    renderer.drawText(runs, moved, style, transform().rotationZ());
  }
}

}  // namespace peelora
