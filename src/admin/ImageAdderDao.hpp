#pragma once

#include <functional>
#include <string>

#include "backend/BackendCall.hpp"
#include "core/PictureDto.hpp"

namespace peelora {

// The picture catalogue on the backend, for the administration tool: read it whole, add one
// picture. Both calls carry the administration secret; unlike the game's call classes, this one
// hands both outcomes to the main thread itself.
class ImageAdderDao {
 public:
  static constexpr const char* getAllPicturesFunction = "getAllPictures";
  static constexpr const char* addPictureFunction = "addPicture";

  // The secret read from the tool's setting, before the first call. Never written to the log.
  static void setSecretKey(std::string secret);

  // Main thread: the callback receives the catalogue in the backend's order.
  static void getAllPictures(std::function<void(PictureList)> callback, ErrorCallback errorCallback);
  // Main thread: the callback takes nothing.
  static void addPictures(const PicturePtr& pictureDto, std::function<void()> callback, ErrorCallback errorCallback);
  // {"Items": value}: the wrapper the record serializer reads a bare JSON array from.
  static std::string fixJson(const std::string& value);

 private:
  static constexpr const char* ERROR_LINE = "Error while getting users from Nimbora function: ";
  // The error callback, queued onto the main thread.
  static ErrorCallback onMainThread(ErrorCallback errorCallback);

  static inline std::string secretKey;
};

}  // namespace peelora
