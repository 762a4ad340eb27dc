#include "engine/Text.hpp"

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
  s.font = font;
  return s;
}

void Text::draw(Renderer& renderer) const {
  if (text.empty()) {
    return;
  }
  renderer.drawText(runs(), transform().worldRect(), style(), transform().rotationZ());
}

}  // namespace peelora
