/*
 * Converts parsed JSON into picture and option records, checking each value it reads. The typed
 * readers all fetch their value through required(), and the converters build on them from list to
 * picture to option. The first mismatch throws RecordFormatError, which abandons the whole
 * conversion, so callers get a complete result or none.
 */
#include "backend/PictureConversion.hpp"

#include <limits>
#include <string>

#include "core/RecordFormatError.hpp"

namespace peelora {

void PictureConversion::requireObject(const nlohmann::json& value, const char* what) {
  if (!value.is_object()) {
    throw RecordFormatError(std::string(what) + " is not a dictionary");
  }
}

// A key whose value is null counts as present; the typed readers decide whether null is allowed.
// The returned reference points into dict, so dict must outlive it.
const nlohmann::json& PictureConversion::required(const nlohmann::json& dict, const char* key) {
  auto found = dict.find(key);
  if (found == dict.end()) {
    throw RecordFormatError(std::string("missing key \"") + key + "\"");
  }
  return *found;
}

// Null gives an empty optional, while a missing key still throws.
std::optional<std::string> PictureConversion::stringOrNull(const nlohmann::json& dict, const char* key) {
  const nlohmann::json& value = required(dict, key);
  if (value.is_null()) {
    return std::nullopt;
  }
  if (!value.is_string()) {
    throw RecordFormatError(std::string("\"") + key + "\" is not a string");
  }
  return value.get<std::string>();
}

bool PictureConversion::boolean(const nlohmann::json& dict, const char* key) {
  const nlohmann::json& value = required(dict, key);
  if (!value.is_boolean()) {
    throw RecordFormatError(std::string("\"") + key + "\" is not a boolean");
  }
  return value.get<bool>();
}

int64_t PictureConversion::int64(const nlohmann::json& dict, const char* key) {
  const nlohmann::json& value = required(dict, key);
  // Tested first because the library counts unsigned values as integers too. 9223372036854775807
  // still fits and is returned; 9223372036854775808 does not, and falls through to the throw
  // below.
  if (value.is_number_unsigned()) {
    if (value.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
      return static_cast<int64_t>(value.get<uint64_t>());
    }
  } else if (value.is_number_integer()) {
    return value.get<int64_t>();
  }
  // Reached by floating-point numbers, strings, null and unsigned values that are too large.
  throw RecordFormatError(std::string("\"") + key + "\" is not a 64-bit integer");
}

OptionPtr PictureConversion::optionDictToDto(const nlohmann::json& optionDict) {
  requireObject(optionDict, "option");
  return std::make_shared<OptionDto>(stringOrNull(optionDict, "name"), boolean(optionDict, "correct"));
}

PicturePtr PictureConversion::pictureDictToDto(const nlohmann::json& pictureDict) {
  requireObject(pictureDict, "picture");
  auto picture = std::make_shared<PictureDto>();
  picture->category = stringOrNull(pictureDict, "category");
  // The contains() test short-circuits, so an absent key gives false without reaching boolean(),
  // which would throw.
  picture->shouldBeScaled = pictureDict.contains("shouldBeScaled") && boolean(pictureDict, "shouldBeScaled");
  picture->url = stringOrNull(pictureDict, "url");
  // All four options are required; a picture with three is refused.
  picture->option1 = optionDictToDto(required(pictureDict, "option1"));
  picture->option2 = optionDictToDto(required(pictureDict, "option2"));
  picture->option3 = optionDictToDto(required(pictureDict, "option3"));
  picture->option4 = optionDictToDto(required(pictureDict, "option4"));
  return picture;
}

PictureList PictureConversion::picturesListToDtos(const nlohmann::json& picturesList) {
  if (!picturesList.is_array()) {
    throw RecordFormatError("\"pictures\" is not a list");
  }
  PictureList pictures;
  pictures.reserve(picturesList.size());
  for (const nlohmann::json& pictureDict : picturesList) {
    // One malformed picture throws and discards those already converted; entries are not skipped.
    pictures.push_back(pictureDictToDto(pictureDict));
  }
  return pictures;
}

}  // namespace peelora
