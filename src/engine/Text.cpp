/*
 * Turns a label's fields into text runs and a style for the renderer. runs() and style() give them
 * at the nominal font size, while drawnRuns() and drawnStyle() apply the object's scale on top;
 * draw() passes on the scaled pair.
 */
#include "engine/Text.hpp"

#include <algorithm>
#include <cmath>

#include "engine/Renderer.hpp"
#include "engine/RichText.hpp"
#include "engine/Transform.hpp"

namespace peelora {

Text::Text() {
  color = Color::black();
  raycastTarget = false;
}

std::vector<TextRun> Text::runs() const {
  if (!richText) {
    // Plain text becomes one run with any tags left as literal characters; empty text gives no
    // runs.
    return text.empty() ? std::vector<TextRun>{} : std::vector<TextRun>{TextRun{text, fontSize}};
  }
  return RichText::parse(text, fontSize);
}

TextStyle Text::style() const {
  TextStyle s;
  s.fontSize = fontSize;
  s.color = color;
  s.alignment = alignment;
  s.fontStyle = fontStyle;
  s.wrap = wrap;
  s.ellipsis = ellipsis;
  s.font = font;
  return s;
}

namespace {

// With scale (2, -0.5) the factor is 0.5, so a font size of 40 draws at 20.
float scaleOf(const Transform& transform) {
  const Vec3 s = transform.lossyScale();
  return std::min(std::fabs(s.x), std::fabs(s.y));
}

}  // namespace

std::vector<TextRun> Text::drawnRuns() const {
  std::vector<TextRun> scaled = runs();
  const float scale = scaleOf(transform());
  // Runs carry their own sizes, so they need the same factor as the style in drawnStyle().
  for (TextRun& run : scaled) run.fontSize *= scale;
  return scaled;
}

TextStyle Text::drawnStyle() const {
  TextStyle s = style();
  s.fontSize *= scaleOf(transform());
  return s;
}

void Text::draw(Renderer& renderer) const {
  if (text.empty()) {
    return;
  }
  renderer.drawText(drawnRuns(), transform().worldRect(), drawnStyle(), transform().rotationZ());
}

}  // namespace peelora
