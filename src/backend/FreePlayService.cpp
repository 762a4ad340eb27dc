#include "backend/FreePlayService.hpp"

#include <algorithm>
#include <random>
#include <stdexcept>

#include "backend/FreePlayBackendDao.hpp"
#include "backend/FreePlayPrefsDao.hpp"
#include "engine/Dispatcher.hpp"

namespace peelora {

namespace {

size_t randomIndex(size_t count) {
  static std::mt19937 generator{std::random_device{}()};
  return std::uniform_int_distribution<size_t>(0, count - 1)(generator);
}

}  // namespace

bool FreePlayService::isLoadingNeeded(int32_t numberOfPicsNeeded) {
  return static_cast<int64_t>(picsCacheL1.size()) < 4 * int64_t{numberOfPicsNeeded};
}

void FreePlayService::loadPictures(int32_t numberOfPicsNeeded, std::function<void()> successCallback,
                                   ErrorCallback errorCallback) {
  if (!isLoadingNeeded(numberOfPicsNeeded)) {
    successCallback();
    return;
  }
  picsCacheL1 = FreePlayPrefsDao::getPictures();
  if (!isLoadingNeeded(numberOfPicsNeeded)) {
    successCallback();
    return;
  }
  FreePlayBackendDao::getNextPicuturesBundle(
      [successCallback, errorCallback](PictureList bundle) {
        Dispatcher::instance().enqueue([bundle = std::move(bundle), successCallback, errorCallback] {
          BackendCall::runGuarded(
              FreePlayBackendDao::ERROR_LINE,
              [&] {
                picsCacheL1.insert(picsCacheL1.end(), bundle.begin(), bundle.end());
                FreePlayPrefsDao::savePictures(picsCacheL1);
                successCallback();
              },
              errorCallback);
        });
      },
      errorCallback);
}

PicturePtr FreePlayService::getRandomFreePlayPicture() {
  if (picsCacheL1.empty()) {
    throw std::out_of_range("The free play picture cache is empty");
  }
  PicturePtr picture = picsCacheL1[randomIndex(picsCacheL1.size())];
  markFreePlayPictureAsUsed(picture);
  return picture;
}

void FreePlayService::markFreePlayPictureAsUsed(const PicturePtr& pictureToMark) {
  auto found = std::find(picsCacheL1.begin(), picsCacheL1.end(), pictureToMark);
  if (found != picsCacheL1.end()) {
    picsCacheL1.erase(found);
  }
  FreePlayPrefsDao::savePictures(picsCacheL1);
}

}  // namespace peelora
