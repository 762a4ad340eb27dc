/*
 * Calls two backend functions, one that reads the whole picture catalogue and one that adds a
 * picture, and queues their outcomes on the Dispatcher. Both put the shared secretKey into their
 * arguments when called, so it must be set beforehand.
 */
#include "admin/ImageAdderDao.hpp"

#include "backend/JsonHelper.hpp"
#include "core/RecordSerializer.hpp"
#include "engine/Dispatcher.hpp"

namespace peelora {

void ImageAdderDao::setSecretKey(std::string secret) { secretKey = std::move(secret); }

std::string ImageAdderDao::fixJson(const std::string& value) { return "{\"Items\":" + value + "}"; }

ErrorCallback ImageAdderDao::onMainThread(ErrorCallback errorCallback) {
  return [errorCallback = std::move(errorCallback)](const FunctionsFailure& failure) {
    // The callback and the failure are copied into the queued task, which can run after the
    // caller's failure object is gone. An empty error callback is allowed.
    Dispatcher::instance().enqueue([errorCallback, failure] {
      if (errorCallback) errorCallback(failure);
    });
  };
}

void ImageAdderDao::getAllPictures(std::function<void(PictureList)> callback, ErrorCallback errorCallback) {
  BackendCall::guarded(
      getAllPicturesFunction, nlohmann::json{{"secret", secretKey}},
      std::string(ERROR_LINE) + getAllPicturesFunction + ": ",
      [callback = std::move(callback)](const nlohmann::json& result) {
        // The list is parsed before the hop to the main thread; only the finished pictures are
        // queued.
        std::vector<PicturePtr> pictures = JsonHelper::FromJson<PicturePtr>(fixJson(result.dump()));
        Dispatcher::instance().enqueue([callback, pictures = PictureList(pictures.begin(), pictures.end())] {
          callback(pictures);
        });
      },
      onMainThread(std::move(errorCallback)));
}

void ImageAdderDao::addPictures(const PicturePtr& pictureDto, std::function<void()> callback,
                                ErrorCallback errorCallback) {
  nlohmann::ordered_json data;
  // The picture is dereferenced here, so it must not be null.
  data["pictureDto"] = RecordSerializer::toJson(*pictureDto);
  data["secret"] = secretKey;
  BackendCall::guarded(
      addPictureFunction, nlohmann::json(data), std::string(ERROR_LINE) + addPictureFunction + ": ",
      [callback = std::move(callback)](const nlohmann::json&) { Dispatcher::instance().enqueue(callback); },
      onMainThread(std::move(errorCallback)));
}

}  // namespace peelora
