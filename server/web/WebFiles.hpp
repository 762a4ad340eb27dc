#pragma once

#include <string>

#include "server/http/HttpMessage.hpp"

namespace peelora::server {

// Serves the browser build of the game (its page, script, WebAssembly, packaged assets) from one
// folder under GET /play/<path>; "/play/" is the page, index.html. A path is served only when it
// names a file inside the folder: no "..", no hidden names, no link leading out of it.
// A client that accepts gzip gets the file's ".gz" twin when the build made one. Names that carry
// a content hash ("peelora-1a2b3c4d.wasm") are cached for a year; the rest are revalidated.
class WebFiles {
 public:
  WebFiles() = default;
  explicit WebFiles(const std::string& folder);

  bool enabled() const { return !root_.empty(); }
  // path: the part after "/play/", still percent-encoded.
  HttpResponse serve(const std::string& encodedPath, const std::string& ifNoneMatch,
                     const std::string& acceptEncoding, bool head) const;

  static std::string contentType(const std::string& path);
  static bool isHashedName(const std::string& path);

 private:
  std::string root_;  // the folder's real path at start
};

}  // namespace peelora::server
