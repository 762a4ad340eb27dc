#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "server/store/StoreRecords.hpp"

namespace peelora::server {

// The picture dictionary the game reads: the nine keys of its picture record, in their order.
// A bundled picture's address is the server's public base + "/pictures/" + its path.
class PictureJson {
 public:
  static nlohmann::ordered_json object(const PictureRecord& picture, const std::string& publicBaseUrl);
  // The picture from JSON text of exactly that shape: the nine keys and no others, each of its
  // type, each option with "name" and "correct" only. Otherwise nothing, and error says what is
  // wrong in a plain sentence. What the texts say is not checked here.
  static std::optional<PictureRecord> read(const std::string& text, std::string& error);
  static std::string publicUrl(const std::string& imagePath, const std::string& publicBaseUrl);
  // Percent-encodes everything but unreserved characters and "/".
  static std::string encodePath(const std::string& path);
  // The inverse of encodePath; nullopt for a broken escape.
  static std::optional<std::string> decodePath(const std::string& path);
};

}  // namespace peelora::server
