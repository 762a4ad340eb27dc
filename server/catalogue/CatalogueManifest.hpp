#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "server/store/StoreRecords.hpp"

namespace peelora::server {

// The bundled catalogue: catalogue.json beside its images. Each entry is a picture in its JSON
// form plus the image's "width" and "height"; its "url" is a path relative to the manifest's folder.
class CatalogueManifest {
 public:
  // Reads and checks the whole manifest; throws std::runtime_error naming the first bad entry.
  // Paths must stay inside the folder (no "..", no absolute paths) and name an existing file.
  static CatalogueManifest load(const std::filesystem::path& manifestPath);

  const std::filesystem::path& folder() const { return folder_; }
  // Each picture carries its path in imagePath and an empty url.
  const std::vector<PictureRecord>& pictures() const { return pictures_; }

  // True for a relative path of plain segments: no empty, "." or ".." segment, no backslash, no NUL.
  static bool isSafeRelativePath(const std::string& path);

 private:
  std::filesystem::path folder_;
  std::vector<PictureRecord> pictures_;
};

}  // namespace peelora::server
