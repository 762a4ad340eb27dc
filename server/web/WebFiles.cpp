/*
 * Turns a request path into a file below one root folder and answers with type, caching and
 * compression headers. serve() decodes the path, refuses it unless its segments are plain names,
 * then tries the ".gz" twin before the file itself. StaticFile produces the answer, and an empty
 * result becomes the 404. The root is resolved once, in the constructor; an empty root turns
 * serving off.
 */
#include "server/web/WebFiles.hpp"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>

#include "server/domain/PictureJson.hpp"
#include "server/http/StaticFile.hpp"

namespace peelora::server {

namespace {

HttpResponse notFound() {
  HttpResponse response;
  response.status = 404;
  response.contentType = "text/plain; charset=utf-8";
  response.body = "Not found\n";
  response.headers = {{"X-Content-Type-Options", "nosniff"}};
  return response;
}

// Each segment a plain name: no "", ".", "..", hidden file, backslash or zero byte.
bool isPlainPath(const std::string& path) {
  std::stringstream segments(path);
  std::string segment;
  size_t count = 0;
  while (std::getline(segments, segment, '/')) {
    ++count;
    // The explicit length 2 keeps the zero byte in the set; read as a plain C string, the literal
    // would end after the backslash.
    if (segment.empty() || segment.front() == '.' || segment.find_first_of(std::string("\\\0", 2)) != std::string::npos) {
      return false;
    }
  }
  // getline yields no empty segment after a final slash ("a/" gives just "a"), so the end is
  // checked here. The count comes first because back() needs a non-empty path.
  return count > 0 && path.back() != '/';
}

// "gzip" or "*" in Accept-Encoding, unless with q=0.
bool acceptsGzip(const std::string& acceptEncoding) {
  std::stringstream codings(acceptEncoding);
  std::string coding;
  while (std::getline(codings, coding, ',')) {
    coding.erase(std::remove(coding.begin(), coding.end(), ' '), coding.end());
    const size_t parameters = coding.find(';');
    const std::string name = coding.substr(0, parameters);
    if (name != "gzip" && name != "*") continue;
    // In "gzip;q=0.5" the name ends at 4 and the number is read from 7. A coding without q is
    // accepted.
    const size_t q = coding.find(";q=", parameters == std::string::npos ? coding.size() : parameters);
    return q == std::string::npos || std::strtod(coding.c_str() + q + 3, nullptr) > 0.0;
  }
  return false;
}

}  // namespace

WebFiles::WebFiles(const std::string& folder) {
  std::error_code error;
  root_ = std::filesystem::canonical(folder, error).string();
  // A folder that cannot be resolved leaves the root empty, which enabled() and serve() take as
  // off.
  if (error) root_.clear();
}

std::string WebFiles::contentType(const std::string& path) {
  std::string extension = std::filesystem::path(path).extension().string();
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  static const std::pair<const char*, const char*> TYPES[] = {
      {".html", "text/html; charset=utf-8"}, {".js", "text/javascript; charset=utf-8"},
      {".wasm", "application/wasm"},         {".css", "text/css; charset=utf-8"},
      {".json", "application/json"},         {".png", "image/png"},
      {".svg", "image/svg+xml"},             {".ico", "image/x-icon"},
      {".ogg", "audio/ogg"},                 {".otf", "font/otf"},
      {".ttf", "font/ttf"},                  {".webmanifest", "application/manifest+json"},
  };
  for (const auto& [suffix, type] : TYPES) {
    if (extension == suffix) return type;
  }
  return "application/octet-stream";
}

bool WebFiles::isHashedName(const std::string& path) {
  // Takes eight or more lower-case hex digits: "app-1a2b3c4d.js" matches, "app-1a2b3c4.js" with
  // seven does not. Clients keep a match for a year, so content under such a name must not change.
  static const std::regex HASHED(R"((^|/)[^/]+-[0-9a-f]{8,}\.[a-z0-9]+$)");
  return std::regex_search(path, HASHED);
}

HttpResponse WebFiles::serve(const std::string& encodedPath, const std::string& ifNoneMatch,
                             const std::string& acceptEncoding, bool head) const {
  if (root_.empty()) return notFound();
  auto decoded = encodedPath.empty() ? std::optional<std::string>("index.html") : PictureJson::decodePath(encodedPath);
  // Checked after decoding, because an encoded dot or slash would not be recognised.
  if (!decoded || !isPlainPath(*decoded)) return notFound();
  const std::string& path = *decoded;

  StaticFile file{root_, std::filesystem::path(root_) / path, contentType(path),
                  isHashedName(path) ? "public, max-age=31536000, immutable" : "no-cache",
                  {{"X-Content-Type-Options", "nosniff"}, {"Vary", "Accept-Encoding"}}};
  if (acceptsGzip(acceptEncoding)) {
    StaticFile compressed = file;
    // The content type was already taken from the plain name, so "game.js.gz" still goes out as
    // JavaScript.
    compressed.path += ".gz";
    compressed.headers.emplace_back("Content-Encoding", "gzip");
    if (auto response = compressed.serve(ifNoneMatch, head)) return std::move(*response);
  }
  auto response = file.serve(ifNoneMatch, head);
  return response ? std::move(*response) : notFound();
}

}  // namespace peelora::server
