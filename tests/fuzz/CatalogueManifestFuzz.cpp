// The catalogue manifest on any catalogue.json: it loads, or throws std::runtime_error naming the
// problem, and every picture it accepts has a path that stays inside the folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include <unistd.h>

#include "server/catalogue/CatalogueManifest.hpp"

namespace {

// One folder for the whole run, with the images the seed corpus names.
const std::filesystem::path& folder() {
  static const std::filesystem::path path = [] {
    std::filesystem::path made = std::filesystem::temp_directory_path() /
                                 ("peelora-fuzz-manifest-" + std::to_string(::getpid()));
    std::filesystem::create_directories(made / "images" / "free");
    for (const char* name : {"images/free/a.png", "images/free/b.png", "images/c.jpg"}) {
      std::ofstream(made / name) << "image";
    }
    return made;
  }();
  // Registered once the path is made, so it runs before the path is destroyed.
  static const bool removedAtExit = std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }) == 0;
  (void)removedAtExit;
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::filesystem::path manifest = folder() / "catalogue.json";
  std::ofstream(manifest, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                   static_cast<std::streamsize>(size));
  try {
    peelora::server::CatalogueManifest loaded = peelora::server::CatalogueManifest::load(manifest);
    for (const peelora::server::PictureRecord& picture : loaded.pictures()) {
      if (!peelora::server::CatalogueManifest::isSafeRelativePath(picture.imagePath)) std::abort();
    }
  } catch (const std::runtime_error&) {
  }
  return 0;
}
