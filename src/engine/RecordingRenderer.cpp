/*
 * Turns each drawing call into one Command appended to a single list, so the list order is the
 * drawing order. Clip pushes and pops are entries too, and nothing is clipped or checked for
 * balance here. The text queries scan that list afterwards.
 */
#include "engine/RecordingRenderer.hpp"

#include <algorithm>

namespace peelora {

void RecordingRenderer::fillRect(const Rect& rect, Color color, float rotation) {
  commands_.push_back({Kind::Rect, rect, color, rotation, {}, {}, {}, nullptr});
}

// The corner radius is not recorded, nor is the thickness in strokeRect.
void RecordingRenderer::fillRoundedRect(const Rect& rect, float, Color color, float rotation) {
  commands_.push_back({Kind::RoundedRect, rect, color, rotation, {}, {}, {}, nullptr});
}

void RecordingRenderer::strokeRect(const Rect& rect, float, Color color) {
  commands_.push_back({Kind::StrokeRect, rect, color, 0.0f, {}, {}, {}, nullptr});
}

void RecordingRenderer::drawSprite(const Sprite& sprite, const Rect& dest, Color tint, float rotation) {
  // Only the address is kept, for comparing identity; it does not keep the sprite alive.
  commands_.push_back({Kind::Sprite, dest, tint, rotation, {}, {}, {}, &sprite});
}

void RecordingRenderer::drawImage(const Image& image, const Rect& dest, Color tint, float rotation) {
  commands_.push_back({Kind::Image, dest, tint, rotation, {}, {}, {}, &image});
}

void RecordingRenderer::drawText(const std::vector<TextRun>& runs, const Rect& box, const TextStyle& style,
                                 float rotation) {
  std::string joined;
  for (const TextRun& run : runs) {
    // Runs are joined without a separator, so "Score: " and "12" are found as "Score: 12"; the
    // separate runs stay in the command.
    joined += run.text;
  }
  commands_.push_back({Kind::Text, box, style.color, rotation, joined, runs, style, nullptr});
}

void RecordingRenderer::pushClip(const Rect& rect) {
  commands_.push_back({Kind::PushClip, rect, Color::clear(), 0.0f, {}, {}, {}, nullptr});
}

void RecordingRenderer::popClip() { commands_.push_back({Kind::PopClip, {}, Color::clear(), 0.0f, {}, {}, {}, nullptr}); }

void RecordingRenderer::drawScreenImage(const Image& image, const Rect& screenRect, Color tint) {
  commands_.push_back({Kind::ScreenImage, screenRect, tint, 0.0f, {}, {}, {}, &image});
}

std::vector<std::string> RecordingRenderer::texts() const {
  std::vector<std::string> result;
  for (const Command& c : commands_) {
    if (c.kind == Kind::Text) {
      result.push_back(c.text);
    }
  }
  return result;
}

bool RecordingRenderer::drewText(const std::string& text) const {
  const auto all = texts();
  // Compares with the full joined text of one drawText call, so a fragment does not match.
  return std::find(all.begin(), all.end(), text) != all.end();
}

}  // namespace peelora
