#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace peelora::server::testing {

// A small catalogue written by the test: catalogue.json and one tiny PNG per picture, in the
// manifest form the asset tools produce. Free-play pictures are "images/free/pictureN.png",
// challenge pictures "images/challenge/pictureN.png".
struct FixtureCatalogue {
  static constexpr int WIDTH = 4;
  static constexpr int HEIGHT = 3;

  // Writes into folder and returns the manifest's path.
  static std::filesystem::path write(const std::filesystem::path& folder, int freePlayPictures, int challengePictures);
  // A valid PNG of the size, every pixel of the colour (uncompressed deflate blocks).
  static std::string png(int width, int height, unsigned char red, unsigned char green, unsigned char blue);
};

}  // namespace peelora::server::testing
