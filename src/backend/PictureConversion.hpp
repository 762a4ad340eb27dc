#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/OptionDto.hpp"
#include "core/PictureDto.hpp"

namespace peelora {

// The key-by-key conversion of the backend's picture dictionaries, shared by the daily challenge
// and the free-play bundle calls. Strict: a missing required key or a value of another type throws
// RecordFormatError ("shouldBeScaled" alone may be absent, and then reads false; null is refused).
class PictureConversion {
 public:
  static PictureList picturesListToDtos(const nlohmann::json& picturesList);
  static PicturePtr pictureDictToDto(const nlohmann::json& pictureDict);
  static OptionPtr optionDictToDto(const nlohmann::json& optionDict);

  // Typed reads of one key of a dictionary, for the conversions here and in the call classes.
  static const nlohmann::json& required(const nlohmann::json& dict, const char* key);
  static std::optional<std::string> stringOrNull(const nlohmann::json& dict, const char* key);
  static bool boolean(const nlohmann::json& dict, const char* key);
  // A 64-bit integer; floating-point values are refused.
  static int64_t int64(const nlohmann::json& dict, const char* key);
  static void requireObject(const nlohmann::json& value, const char* what);
};

}  // namespace peelora
