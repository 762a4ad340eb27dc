#include "server/domain/PictureJson.hpp"

#include <optional>

namespace peelora::server {

nlohmann::ordered_json PictureJson::object(const PictureRecord& picture, const std::string& publicBaseUrl) {
  nlohmann::ordered_json json;
  json["category"] = picture.category;
  json["url"] = picture.url.empty() ? publicUrl(picture.imagePath, publicBaseUrl) : picture.url;
  json["shouldBeScaled"] = picture.shouldBeScaled;
  json["allowedFreePlay"] = picture.allowedFreePlay;
  json["challengeVersion"] = picture.challengeVersion;
  for (int i = 0; i < 4; ++i) {
    json["option" + std::to_string(i + 1)] = {{"name", picture.options[i].name},
                                              {"correct", picture.options[i].correct}};
  }
  return json;
}

std::string PictureJson::publicUrl(const std::string& imagePath, const std::string& publicBaseUrl) {
  return publicBaseUrl + "/pictures/" + encodePath(imagePath);
}

std::string PictureJson::encodePath(const std::string& path) {
  static const char* HEX = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : path) {
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
                 c == '.' || c == '~' || c == '/';
    if (plain) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += HEX[c >> 4];
      out += HEX[c & 15];
    }
  }
  return out;
}

std::optional<std::string> PictureJson::decodePath(const std::string& path) {
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  for (size_t i = 0; i < path.size(); ++i) {
    if (path[i] != '%') {
      out += path[i];
      continue;
    }
    if (i + 2 >= path.size()) return std::nullopt;
    int high = hex(path[i + 1]);
    int low = hex(path[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return out;
}

}  // namespace peelora::server
