/*
 * Recognises an image by its header bytes, takes the width and height from there, and only then
 * lets SDL_image decode it into an RGBA Image; decodeFile() feeds the same path from disk. The
 * probes fill a Size that decode() tests against its limits, and the failures it detects come back
 * as text in the Result. savePng() goes the other way through libpng, whose errors arrive as
 * jumps, so its resources are set up before the jump point and released after it.
 */
#include "platform/net/ImageDecoder.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <png.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>

#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace peelora {

namespace {

struct Size {
  int64_t width = 0;
  int64_t height = 0;
};

// Each byte is widened first: 0x80 or more shifted left by 24 would not fit an int.
uint32_t be32(const uint8_t* p) { return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3]; }
uint32_t be16(const uint8_t* p) { return (uint32_t{p[0]} << 8) | p[1]; }
uint32_t le16(const uint8_t* p) { return uint32_t{p[0]} | (uint32_t{p[1]} << 8); }
uint32_t le24(const uint8_t* p) { return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16); }

// Needs 24 bytes: the 8-byte signature, chunk length and type up to offset 16, then the width at
// 16 and the height at 20.
bool probePng(const uint8_t* p, size_t n, Size& out) {
  static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (n < 24 || std::memcmp(p, signature, 8) != 0 || std::memcmp(p + 12, "IHDR", 4) != 0) {
    return false;
  }
  out = Size{be32(p + 16), be32(p + 20)};
  return true;
}

// Walks the segments until a frame header, which holds the size, turns up. A segment's length
// counts its own two bytes but not the marker: with a marker at 2 and a length of 16, the next
// marker is at 2 + 2 + 16 = 20.
bool probeJpeg(const uint8_t* p, size_t n, Size& out) {
  if (n < 4 || p[0] != 0xFF || p[1] != 0xD8) {
    return false;
  }
  size_t i = 2;
  while (i + 4 <= n) {
    if (p[i] != 0xFF) {
      return false;
    }
    const uint8_t marker = p[i + 1];
    if (marker == 0xFF) {  // fill byte
      ++i;
      continue;
    }
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // markers without a length
      i += 2;
      continue;
    }
    const uint32_t length = be16(p + i + 2);
    // C4, C8 and CC lie within the frame range but do not start a frame.
    const bool isFrame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (isFrame) {
      if (i + 9 > n || length < 7) {
        return false;
      }
      // Height comes before width, after one precision byte; with the length field itself that
      // makes the 7 bytes required above.
      out = Size{be16(p + i + 7), be16(p + i + 5)};
      return true;
    }
    if (length < 2) {
      return false;
    }
    i += 2 + length;
  }
  return false;
}

// The 30 bytes are 12 of RIFF header, 8 of chunk header and 10 of data, so the reads below, up to
// data[9], stay in range.
bool probeWebp(const uint8_t* p, size_t n, Size& out) {
  if (n < 30 || std::memcmp(p, "RIFF", 4) != 0 || std::memcmp(p + 8, "WEBP", 4) != 0) {
    return false;
  }
  const uint8_t* chunk = p + 12;
  const uint8_t* data = chunk + 8;
  if (std::memcmp(chunk, "VP8 ", 4) == 0) {
    if (data[3] != 0x9D || data[4] != 0x01 || data[5] != 0x2A) {
      return false;
    }
    // The upper two bits of each field are a scaling hint, not part of the size.
    out = Size{le16(data + 6) & 0x3FFF, le16(data + 8) & 0x3FFF};
    return true;
  }
  if (std::memcmp(chunk, "VP8L", 4) == 0) {
    if (data[0] != 0x2F) {
      return false;
    }
    // Two 14-bit fields, each one less than the side: 100 x 50 is stored as 99 + 49 * 16384 =
    // 802915.
    const uint32_t bits = uint32_t{data[1]} | (uint32_t{data[2]} << 8) | (uint32_t{data[3]} << 16) |
                          (uint32_t{data[4]} << 24);
    out = Size{(bits & 0x3FFF) + 1, ((bits >> 14) & 0x3FFF) + 1};
    return true;
  }
  if (std::memcmp(chunk, "VP8X", 4) == 0) {
    // The canvas sides are 24-bit values, each one less than the side, after four bytes of flags
    // and reserved space.
    out = Size{int64_t{le24(data + 4)} + 1, int64_t{le24(data + 7)} + 1};
    return true;
  }
  return false;
}

void initFormats() {
  static std::once_flag once;
  std::call_once(once, [] { IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG | IMG_INIT_WEBP); });
}

ImageDecoder::Result failure(std::string error) { return ImageDecoder::Result{nullptr, std::move(error)}; }

}  // namespace

ImageDecoder::Result ImageDecoder::decode(const void* bytes, size_t size, int64_t maxPixels) {
  const auto* p = static_cast<const uint8_t*>(bytes);
  Size probed;
  if (!p || !(probePng(p, size, probed) || probeJpeg(p, size, probed) || probeWebp(p, size, probed))) {
    return failure("Not an image (PNG, JPEG or WebP expected)");
  }
  if (probed.width <= 0 || probed.height <= 0) {
    return failure("Image has no pixels");
  }
  // The sides first: a header can name sides whose product overflows.
  if (probed.width > 16384 || probed.height > 16384 || probed.width * probed.height > maxPixels) {
    return failure("Image too large: " + std::to_string(probed.width) + " x " + std::to_string(probed.height));
  }
  if (size > static_cast<size_t>(INT32_MAX)) {
    return failure("Image file too large");
  }
  initFormats();
  // Wraps the caller's bytes without copying them. The 1 passed to IMG_Load_RW closes rw even when
  // decoding fails.
  SDL_RWops* rw = SDL_RWFromConstMem(bytes, static_cast<int>(size));
  if (!rw) {
    return failure(std::string("Cannot read image: ") + SDL_GetError());
  }
  SDL_Surface* loaded = IMG_Load_RW(rw, 1);
  if (!loaded) {
    return failure(std::string("Cannot decode image: ") + IMG_GetError());
  }
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  if (!rgba) {
    return failure(std::string("Cannot convert image: ") + SDL_GetError());
  }
  Result result;
  // Checked again on the real surface, since the decoder may produce another size than the header
  // named.
  if (int64_t{rgba->w} * rgba->h > maxPixels) {
    result.error = "Image too large: " + std::to_string(rgba->w) + " x " + std::to_string(rgba->h);
  } else {
    // Caught here so that rgba is still freed below when the Image cannot be made.
    try {
      auto image = std::make_shared<Image>(rgba->w, rgba->h);
      const size_t row = static_cast<size_t>(rgba->w) * 4;
      SDL_LockSurface(rgba);
      for (int y = 0; y < rgba->h; ++y) {
        // SDL may pad its rows, so pitch can exceed width * 4, while the Image is filled without
        // gaps.
        std::memcpy(image->data() + row * y, static_cast<const uint8_t*>(rgba->pixels) + size_t(rgba->pitch) * y, row);
      }
      SDL_UnlockSurface(rgba);
      result.image = std::move(image);
    } catch (const std::exception& e) {
      result.error = std::string("Cannot hold image: ") + e.what();
    }
  }
  SDL_FreeSurface(rgba);
  return result;
}

ImageDecoder::Result ImageDecoder::decodeFile(const std::string& path, int64_t maxPixels) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    return failure("Cannot open " + path);
  }
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // An empty file fails the probes and ends as "Not an image".
  return decode(bytes.data(), bytes.size(), maxPixels);
}

bool ImageDecoder::savePng(const Image& image, const std::string& path, std::string* error) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    if (error) {
      *error = std::strerror(errno);
    }
    return false;
  }
  std::vector<png_bytep> rows(static_cast<size_t>(std::max(image.height(), 0)));
  for (size_t y = 0; y < rows.size(); ++y) {
    rows[y] = const_cast<png_bytep>(image.data() + y * static_cast<size_t>(image.width()) * 4);
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool ok = info != nullptr;
  // libpng reports its errors by jumping back here; nothing with a destructor is made after it.
  if (ok && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    // A screenshot is written while the game runs: the fastest compression, and one cheap filter
    // that still packs the smooth gradients of the frame well.
    png_set_compression_level(png, 1);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width()), static_cast<png_uint_32>(image.height()), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_set_rows(png, info, rows.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  } else {
    // Reached both when the structs could not be made and when libpng jumps back.
    ok = false;
  }
  png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
  // The close stands first in the expression so that it happens in either case. It also flushes,
  // so a full disk may show up only now.
  ok = std::fclose(file) == 0 && ok;
  if (!ok && error) {
    *error = "cannot write the PNG file";
  }
  return ok;
}

}  // namespace peelora
