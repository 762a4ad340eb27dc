#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Rect.hpp"
#include "engine/TextRun.hpp"

namespace peelora {

// Lays rich-text runs out in a box: words wrap at the box width, runs of different sizes share a
// baseline, lines align by the anchor. Pure: the caller measures text (SDL_ttf in the renderer, a
// fake in tests), and all lengths are in the caller's unit.
class TextLayout {
 public:
  struct Metrics {
    float width = 0;
    float ascent = 0;
    float height = 0;  // line height
  };
  using Measure = std::function<Metrics(std::string_view text, float fontSize)>;

  // A stretch of one run on one line; x and y are its top-left corner inside the box.
  struct Piece {
    std::string text;
    float fontSize = 0;
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
  };
  struct Caret {
    float x = 0;
    float y = 0;
    float height = 0;
  };

  // caretIndex counts bytes of the runs' texts put together; negative means no caret.
  static TextLayout layout(const std::vector<TextRun>& runs, float boxWidth, float boxHeight, TextAnchor anchor,
                           bool wrap, int caretIndex, const Measure& measure);

  // The runs cut short with "…" so that they fit one line of boxWidth, or as they are when they
  // fit already. Cuts fall between UTF-8 characters; blanks before the ellipsis go.
  static std::vector<TextRun> ellipsize(const std::vector<TextRun>& runs, float boxWidth, const Measure& measure);

  const std::vector<Piece>& pieces() const { return pieces_; }
  const std::optional<Caret>& caret() const { return caret_; }
  // Size of the laid-out text (widest line, sum of line heights).
  float width() const { return width_; }
  float height() const { return height_; }

 private:
  std::vector<Piece> pieces_;
  std::optional<Caret> caret_;
  float width_ = 0;
  float height_ = 0;
};

}  // namespace peelora
