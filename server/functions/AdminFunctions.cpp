#include "server/functions/AdminFunctions.hpp"

#include "server/domain/PictureJson.hpp"
#include "server/functions/FunctionError.hpp"

namespace peelora::server {

namespace {

constexpr size_t MAX_TEXT_BYTES = 200;
constexpr size_t MAX_URL_BYTES = 2048;

FunctionError bad(const std::string& field, const std::string& what) {
  return FunctionError::invalidArgument("argument \"pictureDto\": \"" + field + "\" " + what);
}

std::string text(const nlohmann::json& object, const std::string& field, size_t maxBytes, const std::string& path) {
  auto found = object.find(field);
  if (found == object.end() || found->is_null()) throw bad(path, "is missing");
  if (!found->is_string()) throw bad(path, "must be a string");
  std::string value = found->get<std::string>();
  if (value.find_first_not_of(" \t\r\n") == std::string::npos) throw bad(path, "must not be empty");
  if (value.size() > maxBytes) throw bad(path, "is longer than " + std::to_string(maxBytes) + " bytes");
  return value;
}

bool flag(const nlohmann::json& object, const std::string& field, const std::string& path) {
  auto found = object.find(field);
  if (found == object.end()) return false;
  if (!found->is_boolean()) throw bad(path, "must be true or false");
  return found->get<bool>();
}

}  // namespace

void AdminFunctions::registerIn(FunctionRegistry& registry, BackendContext& context) {
  registry.add("getAllPictures", [&context](const Arguments& a) { return getAllPictures(context, a); }, false);
  registry.add("addPicture", [&context](const Arguments& a) { return addPicture(context, a); }, true);
}

void AdminFunctions::requireSecret(const BackendContext& context, const Arguments& arguments) {
  auto secret = arguments.stringOrNothing("secret");
  if (!context.adminSecret.configured()) {
    throw FunctionError::permissionDenied("administration is not enabled on this server");
  }
  if (!secret || !context.adminSecret.matches(*secret)) {
    throw FunctionError::permissionDenied("argument \"secret\" is missing or wrong");
  }
}

PictureRecord AdminFunctions::readPicture(const std::string& pictureJson) {
  nlohmann::json object = nlohmann::json::parse(pictureJson, nullptr, false);
  if (object.is_discarded()) throw FunctionError::invalidArgument("argument \"pictureDto\" is not JSON text");
  if (!object.is_object()) throw FunctionError::invalidArgument("argument \"pictureDto\" must hold a JSON object");
  PictureRecord picture;
  picture.category = text(object, "category", MAX_TEXT_BYTES, "category");
  picture.url = text(object, "url", MAX_URL_BYTES, "url");
  picture.shouldBeScaled = flag(object, "shouldBeScaled", "shouldBeScaled");
  picture.allowedFreePlay = flag(object, "allowedFreePlay", "allowedFreePlay");
  if (auto found = object.find("challengeVersion"); found != object.end() && !found->is_null()) {
    if (!found->is_number_integer()) throw bad("challengeVersion", "must be a whole number");
    picture.challengeVersion = found->get<int64_t>();
  }
  bool anyCorrect = false;
  for (int i = 0; i < 4; ++i) {
    std::string key = "option" + std::to_string(i + 1);
    auto found = object.find(key);
    if (found == object.end() || !found->is_object()) throw bad(key, "must be an option with a name");
    picture.options[i].name = text(*found, "name", MAX_TEXT_BYTES, key + ".name");
    picture.options[i].correct = flag(*found, "correct", key + ".correct");
    anyCorrect = anyCorrect || picture.options[i].correct;
  }
  if (!anyCorrect) throw FunctionError::invalidArgument("argument \"pictureDto\" has no correct option");
  return picture;
}

std::string AdminFunctions::getAllPictures(BackendContext& context, const Arguments& arguments) {
  requireSecret(context, arguments);
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const PictureRecord& picture : context.store.allPictures()) {
    list.push_back(PictureJson::object(picture, context.publicBaseUrl));
  }
  return list.dump();
}

std::string AdminFunctions::addPicture(BackendContext& context, const Arguments& arguments) {
  requireSecret(context, arguments);
  PictureRecord picture = readPicture(arguments.string("pictureDto"));
  const std::string bundledPrefix = context.publicBaseUrl + "/pictures/";
  if (picture.url.rfind(bundledPrefix, 0) == 0) {
    auto path = PictureJson::decodePath(picture.url.substr(bundledPrefix.size()));
    if (path && context.store.pictureIdByImagePath(*path)) {
      throw FunctionError::alreadyExists("the catalogue already holds a picture with this url");
    }
  }
  auto id = context.store.addPicture(picture, context.clock.nowMillis());
  if (!id) throw FunctionError::alreadyExists("the catalogue already holds a picture with this url");
  nlohmann::ordered_json reply;
  reply["status"] = "ADDED";
  reply["id"] = *id;
  return reply.dump();
}

}  // namespace peelora::server
