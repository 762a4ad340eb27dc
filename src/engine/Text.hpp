#pragma once

#include <string>
#include <vector>

#include "engine/Graphic.hpp"
#include "engine/TextRun.hpp"

namespace peelora {

// A text label in its object's rect. With richText on, "<size=N>" tags set the size of parts of
// the text (see RichText). Labels do not stop the pointer unless raycastTarget is set.
class Text : public Graphic {
 public:
  Text();

  std::string text;
  float fontSize = 40.0f;
  TextAnchor alignment = TextAnchor::MiddleCenter;
  FontStyle fontStyle = FontStyle::Normal;
  bool richText = true;
  bool wrap = true;
  // Without wrap: a text too wide for the rect ends in "\u2026" instead of running out of it.
  bool ellipsis = false;
  std::string font;

  std::vector<TextRun> runs() const;
  TextStyle style() const;
  // As drawn: the font sizes follow the object's scale (the smaller of x and y), so a label grows
  // and shrinks with its object, as its box does.
  std::vector<TextRun> drawnRuns() const;
  TextStyle drawnStyle() const;
  void draw(Renderer& renderer) const override;
};

}  // namespace peelora
