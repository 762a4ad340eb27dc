#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/Image.hpp"

namespace peelora {

// Turns encoded bytes (PNG, JPEG, WebP) into an RGBA8 Image, row 0 at the top. The picture's size
// is read from its header and checked against the pixel limit before anything is decoded, so an
// oversized picture never allocates its pixels. Safe to call from any thread.
class ImageDecoder {
 public:
  static constexpr int64_t DEFAULT_MAX_PIXELS = 4096LL * 4096LL;

  struct Result {
    std::shared_ptr<Image> image;  // null on failure
    std::string error;             // empty on success
  };

  static Result decode(const void* bytes, size_t size, int64_t maxPixels = DEFAULT_MAX_PIXELS);
  static Result decodeFile(const std::string& path, int64_t maxPixels = DEFAULT_MAX_PIXELS);

  // Writes the image as PNG; returns false and fills error on failure.
  static bool savePng(const Image& image, const std::string& path, std::string* error = nullptr);
};

}  // namespace peelora
