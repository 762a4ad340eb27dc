/*
 * Answers picture requests from a table built once from the manifest. serve() decodes the
 * requested path, looks it up and leaves reading and cache validation to StaticFile; each failure
 * along the way gives the same 404. Without a manifest the table is empty, so no path is found.
 */
#include "server/catalogue/PictureFiles.hpp"

#include "server/domain/PictureJson.hpp"
#include "server/http/StaticFile.hpp"

namespace peelora::server {

namespace {

HttpResponse notFound() {
  HttpResponse response;
  response.status = 404;
  response.body = R"({"error":{"status":"NOT_FOUND","message":"no such picture"}})";
  return response;
}

}  // namespace

PictureFiles::PictureFiles(const CatalogueManifest& manifest) : folder_(manifest.folder()) {
  // The error-code overload reports a failed lookup here instead of throwing.
  std::error_code error;
  root_ = std::filesystem::canonical(folder_, error).string();
  for (const PictureRecord& picture : manifest.pictures()) files_[picture.imagePath] = folder_ / picture.imagePath;
}

std::string PictureFiles::contentType(const std::string& path) {
  std::string extension = std::filesystem::path(path).extension().string();
  // The cast matters because tolower() is undefined for negative char values.
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (extension == ".png") return "image/png";
  if (extension == ".jpg" || extension == ".jpeg") return "image/jpeg";
  if (extension == ".webp") return "image/webp";
  if (extension == ".gif") return "image/gif";
  return "application/octet-stream";
}

HttpResponse PictureFiles::serve(const std::string& encodedPath, const std::string& ifNoneMatch, bool head) const {
  auto path = PictureJson::decodePath(encodedPath);
  if (!path) return notFound();
  auto found = files_.find(*path);
  if (found == files_.end()) return notFound();
  // The max-age is one day in seconds, so clients may show a replaced image's old content that
  // long.
  StaticFile file{root_, found->second, contentType(*path), "public, max-age=86400", {}};
  auto response = file.serve(ifNoneMatch, head);
  return response ? std::move(*response) : notFound();
}

}  // namespace peelora::server
