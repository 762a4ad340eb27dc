#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "server/http/HttpMessage.hpp"

namespace peelora::server {

// One file of a served folder as an HTTP answer. The check is made on the file actually opened,
// so a file or folder replaced by a link leading out of the folder while the server runs is
// refused (and no fifo or device is read, nor waited on). Each answer carries its content type,
// an ETag (size and modification time) and the Cache-Control given; If-None-Match gets 304.
struct StaticFile {
  std::string root;  // the folder's real path, taken at start
  std::filesystem::path path;
  std::string contentType;
  std::string cacheControl;
  // Extra headers of a found file (Content-Encoding, Vary).
  std::vector<std::pair<std::string, std::string>> headers;

  // Empty when the file cannot be served (missing, not a regular file, outside root).
  std::optional<HttpResponse> serve(const std::string& ifNoneMatch, bool head) const;
};

}  // namespace peelora::server
