#pragma once

#include <memory>
#include <string>

#include "platform/sdl/SdlPlatform.hpp"

namespace peelora::test {

// The game's SDL platform headless (the software renderer) at a window of width x height pixels;
// nullptr with `error` set when SDL cannot start.
inline std::unique_ptr<SdlPlatform> headlessPlatform(int width, int height, std::string& error) {
  SdlPlatform::Options options;
  options.headless = true;
  options.width = width;
  options.height = height;
  return SdlPlatform::create(options, AssetDirectory::fromEnvironment(), error);
}

}  // namespace peelora::test
