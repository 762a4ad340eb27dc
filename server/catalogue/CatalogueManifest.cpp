/*
 * Reads the catalogue's JSON file and turns it into picture records, stopping with an exception at
 * the first bad entry. load() checks the outer shape, then takes each entry through small typed
 * readers that name the entry and key in their errors. Nothing partial is returned, so a caller
 * holds either a fully checked catalogue or none.
 */
#include "server/catalogue/CatalogueManifest.hpp"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

namespace peelora::server {

namespace {

using nlohmann::json;

// The index counts from 0, so "catalogue entry 2" is the third in the array.
std::runtime_error bad(size_t index, const std::string& what) {
  return std::runtime_error("catalogue entry " + std::to_string(index) + ": " + what);
}

std::string text(const json& object, const char* key, size_t index) {
  auto found = object.find(key);
  if (found == object.end() || !found->is_string() || found->get<std::string>().empty()) {
    throw bad(index, std::string("\"") + key + "\" must be a non-empty string");
  }
  return found->get<std::string>();
}

// A missing key means false, but a present null or 0 is an error.
bool flag(const json& object, const char* key, size_t index) {
  auto found = object.find(key);
  if (found == object.end()) return false;
  if (!found->is_boolean()) throw bad(index, std::string("\"") + key + "\" must be true or false");
  return found->get<bool>();
}

// The fallback applies only to a missing key; 3.0 and "3" are both rejected.
int64_t number(const json& object, const char* key, int64_t fallback, size_t index) {
  auto found = object.find(key);
  if (found == object.end()) return fallback;
  if (!found->is_number_integer()) throw bad(index, std::string("\"") + key + "\" must be a whole number");
  return found->get<int64_t>();
}

}  // namespace

bool CatalogueManifest::isSafeRelativePath(const std::string& path) {
  if (path.empty() || path.front() == '/' || path.find('\\') != std::string::npos ||
      path.find('\0') != std::string::npos) {
    return false;
  }
  std::stringstream segments(path);
  std::string segment;
  size_t count = 0;
  while (std::getline(segments, segment, '/')) {
    // "a//b" splits into "a", "" and "b" and fails on the empty segment.
    if (segment.empty() || segment == "." || segment == "..") return false;
    ++count;
  }
  // getline yields no empty segment after a final slash, so "a/" has to be caught here.
  return count > 0 && path.back() != '/';
}

CatalogueManifest CatalogueManifest::load(const std::filesystem::path& manifestPath) {
  std::ifstream file(manifestPath, std::ios::binary);
  if (!file) throw std::runtime_error("cannot read the catalogue manifest " + manifestPath.string());
  // With exceptions off, a syntax error gives a discarded value and ends in the same message as a
  // wrong shape.
  json manifest = json::parse(file, nullptr, false);
  if (manifest.is_discarded() || !manifest.is_object() || !manifest.contains("pictures") ||
      !manifest["pictures"].is_array()) {
    throw std::runtime_error("the catalogue manifest " + manifestPath.string() + " is not {\"pictures\": [...]}");
  }
  CatalogueManifest catalogue;
  // Made absolute first, because the parent of a bare file name would be empty; later lookups then
  // don't depend on the working directory.
  catalogue.folder_ = std::filesystem::absolute(manifestPath).parent_path();
  size_t index = 0;
  for (const json& entry : manifest["pictures"]) {
    if (!entry.is_object()) throw bad(index, "must be an object");
    PictureRecord picture;
    picture.category = text(entry, "category", index);
    picture.imagePath = text(entry, "url", index);
    // Checked before the join below, since joining an absolute path would replace the folder
    // altogether.
    if (!isSafeRelativePath(picture.imagePath)) throw bad(index, "\"url\" must be a path inside the catalogue folder");
    if (!std::filesystem::is_regular_file(catalogue.folder_ / picture.imagePath)) {
      throw bad(index, "image " + picture.imagePath + " does not exist");
    }
    picture.shouldBeScaled = flag(entry, "shouldBeScaled", index);
    picture.allowedFreePlay = flag(entry, "allowedFreePlay", index);
    picture.challengeVersion = number(entry, "challengeVersion", -1, index);
    bool anyCorrect = false;
    // Keys "option1" to "option4" fill indexes 0 to 3. All four are required, and more than one
    // may be correct.
    for (int i = 0; i < 4; ++i) {
      std::string key = "option" + std::to_string(i + 1);
      auto option = entry.find(key);
      if (option == entry.end() || !option->is_object()) throw bad(index, "\"" + key + "\" must be an object");
      picture.options[i].name = text(*option, "name", index);
      picture.options[i].correct = flag(*option, "correct", index);
      anyCorrect = anyCorrect || picture.options[i].correct;
    }
    if (!anyCorrect) throw bad(index, "no option is correct");
    // A missing width or height is accepted and stored as 0.
    picture.width = static_cast<int>(number(entry, "width", 0, index));
    picture.height = static_cast<int>(number(entry, "height", 0, index));
    catalogue.pictures_.push_back(std::move(picture));
    ++index;
  }
  return catalogue;
}

}  // namespace peelora::server
