#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Color.hpp"

namespace peelora {

// RGBA8 pixels in memory, row-major, 4 bytes a pixel; row 0 is the TOP row, as decoded.
// The renderer keeps a GPU copy and uploads it again whenever version() changes, so whoever
// writes pixels calls markChanged() once the writes are done.
class Image {
 public:
  // Throws std::invalid_argument for negative sizes or more than 16384 pixels a side.
  Image(int width, int height);

  int width() const { return width_; }
  int height() const { return height_; }

  // Out-of-range reads give a clear pixel; out-of-range writes are ignored.
  Color getPixel(int x, int y) const;
  void setPixel(int x, int y, Color color);
  void fill(Color color);

  uint8_t* data() { return pixels_.data(); }
  const uint8_t* data() const { return pixels_.data(); }
  size_t byteSize() const { return pixels_.size(); }

  void markChanged() { ++version_; }
  uint64_t version() const { return version_; }

  std::shared_ptr<Image> copy() const;

 private:
  int width_;
  int height_;
  std::vector<uint8_t> pixels_;
  uint64_t version_ = 1;
};

}  // namespace peelora
