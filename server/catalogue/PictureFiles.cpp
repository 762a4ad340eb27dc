#include "server/catalogue/PictureFiles.hpp"

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>

#include "server/domain/PictureJson.hpp"

namespace peelora::server {

namespace {

HttpResponse notFound() {
  HttpResponse response;
  response.status = 404;
  response.body = R"({"error":{"status":"NOT_FOUND","message":"no such picture"}})";
  return response;
}

bool etagMatches(const std::string& header, const std::string& etag) {
  if (header.empty()) return false;
  if (header == "*") return true;
  std::stringstream tags(header);
  std::string tag;
  while (std::getline(tags, tag, ',')) {
    size_t first = tag.find_first_not_of(' ');
    size_t last = tag.find_last_not_of(' ');
    if (first == std::string::npos) continue;
    tag = tag.substr(first, last - first + 1);
    if (tag.rfind("W/", 0) == 0) tag = tag.substr(2);
    if (tag == etag) return true;
  }
  return false;
}

}  // namespace

PictureFiles::PictureFiles(const CatalogueManifest& manifest) : folder_(manifest.folder()) {
  std::error_code error;
  std::filesystem::path root = std::filesystem::weakly_canonical(folder_, error);
  for (const PictureRecord& picture : manifest.pictures()) {
    std::filesystem::path file = std::filesystem::weakly_canonical(folder_ / picture.imagePath, error);
    if (error) continue;
    // A symbolic link that leads out of the catalogue folder is not served.
    auto [rootEnd, fileIt] = std::mismatch(root.begin(), root.end(), file.begin(), file.end());
    if (rootEnd != root.end()) continue;
    files_[picture.imagePath] = file;
  }
}

std::string PictureFiles::contentType(const std::string& path) {
  std::string extension = std::filesystem::path(path).extension().string();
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
  std::error_code error;
  auto size = std::filesystem::file_size(found->second, error);
  if (error) return notFound();
  auto modified = std::filesystem::last_write_time(found->second, error);
  if (error) return notFound();
  std::ostringstream tag;
  tag << '"' << std::hex << size << '-' << modified.time_since_epoch().count() << '"';
  std::string etag = tag.str();

  HttpResponse response;
  response.contentType = contentType(*path);
  response.headers = {{"ETag", etag}, {"Cache-Control", "public, max-age=86400"}};
  if (etagMatches(ifNoneMatch, etag)) {
    response.status = 304;
    response.omitBody = true;
    return response;
  }
  std::ifstream file(found->second, std::ios::binary);
  if (!file) return notFound();
  response.body.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  response.omitBody = head;
  return response;
}

}  // namespace peelora::server
