#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "server/store/StoreRecords.hpp"

namespace peelora::server {

// The picture dictionary the game reads: the nine keys of its picture record, in their order.
// A bundled picture's address is the server's public base + "/pictures/" + its path.
class PictureJson {
 public:
  static nlohmann::ordered_json object(const PictureRecord& picture, const std::string& publicBaseUrl);
  static std::string publicUrl(const std::string& imagePath, const std::string& publicBaseUrl);
  // Percent-encodes everything but unreserved characters and "/".
  static std::string encodePath(const std::string& path);
  // The inverse of encodePath; nullopt for a broken escape.
  static std::optional<std::string> decodePath(const std::string& path);
};

}  // namespace peelora::server
