/*
 * Answers two administration calls, one listing the catalogue's pictures as JSON and one adding a
 * picture. Both check the secret before touching the store. An addition runs through
 * addCheckedPicture(), which collects the categories in use, has readPicture() check the submitted
 * JSON against them, looks for the url among the bundled pictures and leaves the last word on
 * duplicates to the store. A refusal is thrown as a FunctionError, so "ADDED" is returned only
 * once the store has given an id.
 */
#include "server/functions/AdminFunctions.hpp"

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>

#include "server/domain/PictureJson.hpp"
#include "server/functions/FunctionError.hpp"

namespace peelora::server {

namespace {

constexpr size_t MAX_TEXT_BYTES = 200;
constexpr size_t MAX_URL_BYTES = 2048;
constexpr const char* HELD_URL = "The catalogue already holds a picture with this url";

std::string trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return "";
  // For two blanks, "ab" and a blank, first is 2 and the last kept position 3, so 3 - 2 + 1 = 2
  // characters remain.
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// Two answers a player could not tell apart: the same apart from blanks round them and the case
// of ASCII letters.
std::string answerKey(const std::string& name) {
  std::string key = trimmed(name);
  // The lambda takes unsigned char because std::tolower is undefined for negative values, which
  // bytes above 0x7F can be as plain char.
  std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
  return key;
}

std::string joined(const std::set<std::string>& names) {
  std::string out;
  for (const std::string& name : names) out += (out.empty() ? "" : ", ") + name;
  return out.empty() ? "none" : out;
}

}  // namespace

// The handlers keep a reference to context, so it must outlive the registry.
void AdminFunctions::registerIn(FunctionRegistry& registry, BackendContext& context) {
  registry.add("getAllPictures", [&context](const Arguments& a) { return getAllPictures(context, a); }, false);
  registry.add("addPicture", [&context](const Arguments& a) { return addPicture(context, a); }, true);
}

void AdminFunctions::requireSecret(const BackendContext& context, const Arguments& arguments) {
  auto secret = arguments.stringOrNothing("secret");
  // Asked before the comparison, so that without a configured secret a call is refused whatever it
  // sends.
  if (!context.adminSecret.configured()) {
    throw FunctionError::permissionDenied("administration is not enabled on this server");
  }
  if (!secret || !context.adminSecret.matches(*secret)) {
    throw FunctionError::permissionDenied("argument \"secret\" is missing or wrong");
  }
}

bool AdminFunctions::isWebAddress(const std::string& url) {
  const size_t colon = url.find("://");
  if (colon == std::string::npos) return false;
  std::string scheme = url.substr(0, colon);
  std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
  if (scheme != "http" && scheme != "https") return false;
  const std::string rest = url.substr(colon + 3);
  // A slash, question mark or hash right after "://" means that no host is given.
  if (rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#') return false;
  return std::none_of(url.begin(), url.end(), [](unsigned char c) { return c <= ' ' || c == 0x7f; });
}

PictureRecord AdminFunctions::readPicture(const std::string& pictureJson, const std::set<std::string>& categories) {
  std::string shapeError;
  std::optional<PictureRecord> read = PictureJson::read(pictureJson, shapeError);
  if (!read) throw FunctionError::invalidArgument(shapeError);
  PictureRecord& picture = *read;

  if (picture.url.size() > MAX_URL_BYTES) {
    throw FunctionError::invalidArgument("The picture's url is longer than " + std::to_string(MAX_URL_BYTES) + " bytes");
  }
  if (!isWebAddress(picture.url)) {
    throw FunctionError::invalidArgument("The picture's url must be an http or https address");
  }
  if (trimmed(picture.category).empty()) throw FunctionError::invalidArgument("The picture's category is empty");
  // Compared exactly: a category with a blank at its end is not the one without it, although the
  // check above trims.
  if (!categories.count(picture.category)) {
    throw FunctionError::invalidArgument("The category \"" + picture.category +
                                         "\" is not one of the catalogue's categories: " + joined(categories));
  }
  for (size_t i = 0; i < picture.options.size(); ++i) {
    const std::string option = "Option " + std::to_string(i + 1);
    const std::string& name = picture.options[i].name;
    if (trimmed(name).empty()) throw FunctionError::invalidArgument(option + " has no name");
    if (name.size() > MAX_TEXT_BYTES) {
      throw FunctionError::invalidArgument(option + "'s name is longer than " + std::to_string(MAX_TEXT_BYTES) +
                                           " bytes");
    }
    // Each option is compared with the earlier ones only, so a pair is looked at once: the third
    // against the first and the second. "Cat" and " cat " count as the same name.
    for (size_t j = 0; j < i; ++j) {
      if (answerKey(picture.options[j].name) == answerKey(name)) {
        throw FunctionError::invalidArgument("Options " + std::to_string(j + 1) + " and " + std::to_string(i + 1) +
                                             " have the same name");
      }
    }
  }
  // none_of is also true for an empty list, so a picture without options ends here at the latest.
  // Several correct options are accepted.
  if (std::none_of(picture.options.begin(), picture.options.end(), [](const OptionRecord& o) { return o.correct; })) {
    throw FunctionError::invalidArgument("No option is marked correct");
  }
  return picture;
}

// Looks for bundled pictures only: a url outside their prefix gives false and is left to the
// store's own check in addPicture().
bool AdminFunctions::catalogueHolds(BackendContext& context, const std::string& url) {
  // A bundled picture is listed under its public address: the same text, byte for byte, counts.
  const std::string bundledPrefix = context.publicBaseUrl + "/pictures/";
  if (url.rfind(bundledPrefix, 0) == 0) {
    auto path = PictureJson::decodePath(url.substr(bundledPrefix.size()));
    // The decoded path is turned back into an address and must give the same url, so another
    // spelling of the same path is not taken for the listed one.
    if (path && PictureJson::publicUrl(*path, context.publicBaseUrl) == url &&
        context.store.pictureIdByImagePath(*path)) {
      return true;
    }
  }
  return false;
}

std::string AdminFunctions::getAllPictures(BackendContext& context, const Arguments& arguments) {
  requireSecret(context, arguments);
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const PictureRecord& picture : context.store.allPictures()) {
    list.push_back(PictureJson::object(picture, context.publicBaseUrl));
  }
  return list.dump();
}

// Does not check the secret itself, so the caller must have done it. The categories are collected
// anew on each call, and a picture can only join one that the catalogue already uses.
int64_t AdminFunctions::addCheckedPicture(BackendContext& context, const std::string& pictureJson) {
  std::set<std::string> categories;
  for (const PictureRecord& known : context.store.allPictures()) categories.insert(known.category);
  PictureRecord picture = readPicture(pictureJson, categories);
  if (catalogueHolds(context, picture.url)) throw FunctionError::invalidArgument(HELD_URL);
  // The store refuses a url it holds already, also when another server added it a moment ago.
  auto id = context.store.addPicture(picture, context.clock.nowMillis());
  if (!id) throw FunctionError::invalidArgument(HELD_URL);
  return *id;
}

std::string AdminFunctions::addPicture(BackendContext& context, const Arguments& arguments) {
  requireSecret(context, arguments);
  nlohmann::ordered_json reply;
  reply["status"] = "ADDED";
  reply["id"] = addCheckedPicture(context, arguments.string("pictureDto"));
  return reply.dump();
}

}  // namespace peelora::server
