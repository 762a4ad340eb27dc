// The picture decoder on any downloaded bytes: an image within the pixel limit or an error, never
// a crash, a hang or an allocation the limit should have stopped.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/net/ImageDecoder.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr int64_t MAX_PIXELS = 512 * 512;
  peelora::ImageDecoder::Result result = peelora::ImageDecoder::decode(data, size, MAX_PIXELS);
  if ((result.image == nullptr) == result.error.empty()) std::abort();
  if (result.image) {
    const peelora::Image& image = *result.image;
    if (static_cast<int64_t>(image.width()) * image.height() > MAX_PIXELS) std::abort();
  }
  return 0;
}
