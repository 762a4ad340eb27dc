#pragma once

#include <filesystem>
#include <string>
#include <unordered_map>

#include "server/catalogue/CatalogueManifest.hpp"
#include "server/http/HttpMessage.hpp"

namespace peelora::server {

// Serves the bundled images under GET /pictures/<path>. Only paths listed in the manifest are
// served, and only while the file opened lies inside the catalogue folder, so no request can
// reach another file; each answer carries its content type, an ETag
// (size and modification time) and Cache-Control, and If-None-Match gets 304.
class PictureFiles {
 public:
  PictureFiles() = default;
  explicit PictureFiles(const CatalogueManifest& manifest);

  // path: the part after "/pictures/", still percent-encoded. head: answer without the body.
  HttpResponse serve(const std::string& encodedPath, const std::string& ifNoneMatch, bool head) const;

  static std::string contentType(const std::string& path);

 private:
  std::filesystem::path folder_;
  std::string root_;  // the folder's real path at start
  std::unordered_map<std::string, std::filesystem::path> files_;
};

}  // namespace peelora::server
