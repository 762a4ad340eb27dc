#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace peelora {

struct SweptSegment;

// The cover of a scratch card as a coverage mask, one byte a pixel (255 covered, 0 erased), with a
// round brush whose rim fades out. Positions are card pixels, origin top-left, y downward.
// The erased fraction is kept up to date pixel by pixel as pixels cross the erased threshold, so a
// stroke costs the area the brush sweeps, never a recount of the card.
class ScratchCoverModel {
 public:
  struct Rect {
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // half-open: [x0, x1) x [y0, y1)
    bool empty() const { return x1 <= x0 || y1 <= y0; }
  };

  // `softEdge` is the width of the brush's fading rim, inside `brushRadius`.
  ScratchCoverModel(int32_t width, int32_t height, float brushRadius, float softEdge);

  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  float brushRadius() const { return brushRadius_; }

  // A new stroke: one stamp at the position.
  void beginStroke(float x, float y);
  // The stroke goes on: the brush is swept along the segment from the last position, so a fast
  // movement leaves no gaps. Without a stroke under way it begins one.
  void moveStroke(float x, float y);
  void endStroke() { stroking_ = false; }
  bool stroking() const { return stroking_; }

  // Sweeps the brush from (ax, ay) to (bx, by); a zero-length segment is one stamp.
  void sweep(float ax, float ay, float bx, float by);

  float erasedFraction() const;
  int64_t erasedPixels() const { return erased_; }
  uint8_t coverage(int32_t x, int32_t y) const { return mask_[static_cast<size_t>(y) * width_ + x]; }
  const std::vector<uint8_t>& mask() const { return mask_; }

  // The pixels changed since the last `takeDirty`, which resets it.
  Rect takeDirty();

  // A pixel counts as erased once its coverage falls below this.
  static constexpr uint8_t ERASED_BELOW = 128;

 private:
  void sweepRow(int32_t y, const SweptSegment& segment);
  void touch(int32_t x0, int32_t x1, int32_t y);

  int32_t width_;
  int32_t height_;
  float brushRadius_;
  float innerRadius_;
  std::vector<uint8_t> mask_;
  // The brush's coverage by squared distance from the stroke, FADE_STEPS entries a square pixel,
  // up to the radius, then 255 for beyond it: a table, as the rim is most of a stroke's work.
  static constexpr float FADE_STEPS = 4.0f;
  // The rim is worked out this many pixels at a time before the row is lowered to it.
  static constexpr int32_t FADE_CHUNK = 64;
  // The row is lowered to the rim this many bytes at a time.
  static constexpr int32_t LOWERED_TOGETHER = 16;
  std::vector<uint8_t> fade_;
  int64_t erased_ = 0;
  bool stroking_ = false;
  float lastX_ = 0;
  float lastY_ = 0;
  Rect dirty_;
};

}  // namespace peelora
