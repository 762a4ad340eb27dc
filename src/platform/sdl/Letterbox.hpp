#pragma once

namespace peelora {

// Fits the fixed design canvas (portrait 1080 x 1920) into an output of any size, keeping the
// aspect ratio and centring it with bars on the long side. Pure math: no window, no SDL.
// Both spaces count pixels from the top-left corner, y downwards.
class Letterbox {
 public:
  struct Point {
    float x = 0;
    float y = 0;
  };
  struct Rect {
    float x = 0;
    float y = 0;
    float w = 0;
    float h = 0;
  };

  Letterbox(int designWidth, int designHeight, int outputWidth, int outputHeight);

  // Output pixels per design pixel.
  float scale() const { return scale_; }
  // Where the design canvas lies in the output.
  Rect viewport() const { return viewport_; }

  Point toDesign(Point output) const;
  Point toOutput(Point design) const;
  Rect toOutput(Rect design) const;
  // Whether an output point falls on the canvas rather than on a bar.
  bool onCanvas(Point output) const;

 private:
  float scale_ = 1;
  Rect viewport_;
};

}  // namespace peelora
