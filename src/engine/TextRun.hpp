#pragma once

#include <string>
#include <vector>

#include "engine/Color.hpp"

namespace peelora {

// A piece of a label's text at one font size (in design pixels), after rich-text tags are parsed.
struct TextRun {
  std::string text;
  float fontSize = 0.0f;

  friend bool operator==(const TextRun&, const TextRun&) = default;
};

enum class TextAnchor {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight,
};

enum class FontStyle { Normal, Bold };

// How a renderer lays out runs inside a box.
struct TextStyle {
  float fontSize = 40.0f;
  Color color = Color::black();
  TextAnchor alignment = TextAnchor::MiddleCenter;
  FontStyle fontStyle = FontStyle::Normal;
  bool wrap = true;
  // One line cut short with an ellipsis when too wide (only without wrap).
  bool ellipsis = false;
  // Font resource path; empty for the default font.
  std::string font;
  // Draw a caret after this many bytes of the concatenated runs; -1 for none (input fields).
  int caretIndex = -1;
};

}  // namespace peelora
