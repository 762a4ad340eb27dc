/*
 * Fetches one bundle of free-play pictures and converts it strictly before the caller sees it. It
 * keeps nothing itself: the list is handed over by move, and caching is left to the callback.
 */
#include "backend/FreePlayBackendDao.hpp"

#include "backend/PictureConversion.hpp"
#include "engine/Log.hpp"

namespace peelora {

namespace {
constexpr const char* BUNDLE_FUNCTION = "freePlayPicturesBundle";
}  // namespace

void FreePlayBackendDao::getNextPicuturesBundle(std::function<void(PictureList)> callback,
                                                ErrorCallback errorCallback) {
  BackendCall::guarded(
      BUNDLE_FUNCTION, nlohmann::json{{"userId", userId()}}, ERROR_LINE,
      [callback = std::move(callback)](const nlohmann::json& result) {
        // Throws when a picture is malformed; the guard then calls errorCallback and the callback
        // gets nothing.
        PictureList pictures = responseDictToDto(result);
        Log::info("Loaded " + std::to_string(pictures.size()) + " free play pictures");
        callback(std::move(pictures));
      },
      std::move(errorCallback));
}

// Only "pictures" is read from the reply; an empty list is accepted and gives an empty result.
PictureList FreePlayBackendDao::responseDictToDto(const nlohmann::json& responseData) {
  PictureConversion::requireObject(responseData, "free play bundle");
  return PictureConversion::picturesListToDtos(PictureConversion::required(responseData, "pictures"));
}

OptionPtr FreePlayBackendDao::optionDictToDto(const nlohmann::json& optionDict) {
  return PictureConversion::optionDictToDto(optionDict);
}

std::string FreePlayBackendDao::userId() { return BackendCall::userId(); }

}  // namespace peelora
