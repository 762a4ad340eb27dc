#include "server/domain/ConfigEdit.hpp"

#include "server/domain/ConfigKeys.hpp"

namespace peelora::server {

std::optional<std::string> ConfigEdit::problem(Store& store, const std::string& key, const std::string& value) {
  if (auto problem = ConfigKeys::check(key, value)) return problem;
  if (key == "freePlay_nrOfPicsPerGame") {
    // A game takes its pictures from the free-play part of the catalogue.
    const auto pictures = static_cast<int64_t>(store.pictureIds(true).size());
    if (pictures > 0 && std::stoll(value) > pictures) {
      return "\"" + key + "\" is at most the catalogue's " + std::to_string(pictures) + " free-play pictures";
    }
  }
  return std::nullopt;
}

}  // namespace peelora::server
