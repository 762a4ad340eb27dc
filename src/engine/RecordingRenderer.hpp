#pragma once

#include <string>
#include <vector>

#include "engine/Renderer.hpp"

namespace peelora {

// A headless Renderer that writes down what it was asked to draw, for tests of what a frame shows.
class RecordingRenderer : public Renderer {
 public:
  enum class Kind { Rect, RoundedRect, StrokeRect, Sprite, Image, Text, PushClip, PopClip, ScreenImage };

  struct Command {
    Kind kind;
    Rect rect;
    Color color;
    float rotation = 0.0f;
    std::string text;             // Text: the runs' text joined
    std::vector<TextRun> runs;    // Text
    TextStyle style;              // Text
    const void* source = nullptr; // Sprite or Image drawn
  };

  void fillRect(const Rect& rect, Color color, float rotation) override;
  void fillRoundedRect(const Rect& rect, float radius, Color color, float rotation) override;
  void strokeRect(const Rect& rect, float thickness, Color color) override;
  void drawSprite(const Sprite& sprite, const Rect& dest, Color tint, float rotation) override;
  void drawImage(const Image& image, const Rect& dest, Color tint, float rotation) override;
  void drawText(const std::vector<TextRun>& runs, const Rect& box, const TextStyle& style, float rotation) override;
  void pushClip(const Rect& rect) override;
  void popClip() override;
  void drawScreenImage(const Image& image, const Rect& screenRect, Color tint) override;

  const std::vector<Command>& commands() const { return commands_; }
  // The texts drawn, in order.
  std::vector<std::string> texts() const;
  bool drewText(const std::string& text) const;
  void clear() { commands_.clear(); }

 private:
  std::vector<Command> commands_;
};

}  // namespace peelora
