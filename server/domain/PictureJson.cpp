/*
 * Turns picture records into the game's JSON and back, and maps image paths to URL text and back.
 * read parses the text, checks the key set and then takes the fields through helpers that check
 * their type; the first mismatch throws a ShapeError, which read catches and turns into its error
 * text. object writes the same keys and builds an address from the image path when the record has
 * no url of its own. encodePath and decodePath work byte by byte, so UTF-8 text survives the round
 * trip.
 */
#include "server/domain/PictureJson.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>

namespace peelora::server {

namespace {

constexpr std::array<const char*, 9> PICTURE_KEYS = {"category",         "url",     "shouldBeScaled",
                                                     "allowedFreePlay",  "challengeVersion", "option1",
                                                     "option2",          "option3", "option4"};

// Carries a message from the helpers to the catch in read and goes no further.
struct ShapeError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The object's keys are exactly `keys`; `what` names the object in the message.
template <size_t N>
void requireKeys(const nlohmann::json& object, const std::array<const char*, N>& keys, const std::string& what) {
  // Missing keys are looked for first, so the at() calls that follow do not throw for an absent
  // key.
  for (const char* key : keys) {
    if (!object.contains(key)) throw ShapeError(what + " has no \"" + key + "\"");
  }
  for (const auto& [key, value] : object.items()) {
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) {
      throw ShapeError(what + " has an unknown key \"" + key + "\"");
    }
  }
}

std::string textAt(const nlohmann::json& object, const char* key, const std::string& what) {
  const nlohmann::json& value = object.at(key);
  if (!value.is_string()) throw ShapeError(what + "'s \"" + key + "\" must be text");
  return value.get<std::string>();
}

bool flagAt(const nlohmann::json& object, const char* key, const std::string& what) {
  const nlohmann::json& value = object.at(key);
  if (!value.is_boolean()) throw ShapeError(what + "'s \"" + key + "\" must be true or false");
  return value.get<bool>();
}

}  // namespace

std::optional<PictureRecord> PictureJson::read(const std::string& text, std::string& error) {
  // With exceptions switched off, broken text gives a discarded value instead of a throw, and the
  // first check below turns that into an error text.
  const nlohmann::json object = nlohmann::json::parse(text, nullptr, false);
  try {
    if (object.is_discarded()) throw ShapeError("The picture is not JSON text");
    if (!object.is_object()) throw ShapeError("The picture must be a JSON object");
    const std::string picture = "The picture";
    requireKeys(object, PICTURE_KEYS, picture);
    PictureRecord record;
    record.category = textAt(object, "category", picture);
    record.url = textAt(object, "url", picture);
    record.shouldBeScaled = flagAt(object, "shouldBeScaled", picture);
    record.allowedFreePlay = flagAt(object, "allowedFreePlay", picture);
    // The game keeps the version in 32 bits.
    const nlohmann::json& version = object.at("challengeVersion");
    // The type test comes first, so get runs only on an integer; 3.0 counts as a floating-point
    // number and is refused.
    if (!version.is_number_integer() || version.get<int64_t>() < std::numeric_limits<int32_t>::min() ||
        version.get<int64_t>() > std::numeric_limits<int32_t>::max()) {
      throw ShapeError("The picture's \"challengeVersion\" must be a whole number of 32 bits");
    }
    record.challengeVersion = version.get<int64_t>();
    // Indexes 0 to 3 read option1 to option4. More options in the record would need their keys in
    // PICTURE_KEYS too, or at() would throw an exception that the catch below does not take.
    for (size_t i = 0; i < record.options.size(); ++i) {
      const std::string key = "option" + std::to_string(i + 1);
      const nlohmann::json& option = object.at(key);
      const std::string what = "The picture's \"" + key + "\"";
      if (!option.is_object()) throw ShapeError(what + " must be an object with \"name\" and \"correct\"");
      requireKeys(option, std::array<const char*, 2>{"name", "correct"}, what);
      record.options[i].name = textAt(option, "name", what);
      record.options[i].correct = flagAt(option, "correct", what);
    }
    return record;
  } catch (const ShapeError& e) {
    error = e.what();
    return std::nullopt;
  }
}

// ordered_json keeps the order of insertion, so the order of these assignments is the order in the
// output.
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
  // The unsigned type keeps c >> 4 within 0 to 15 for bytes from 128 up: 0xC3 becomes %C3.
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
    // Both digits must be there: "%4" has size 2, and 0 + 2 >= 2 refuses it, while "%41" passes
    // and gives 4 * 16 + 1 = 65, an "A".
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
