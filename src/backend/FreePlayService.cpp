/*
 * Supplies free-play pictures from a shared in-memory list, backed by the stored copy and then by
 * the backend. loadPictures() tries these in that order and stops at the first that holds enough;
 * getRandomFreePlayPicture() then takes pictures out one at a time. Changes are saved at once, so
 * a used picture does not return on reload.
 */
#include "backend/FreePlayService.hpp"

#include <algorithm>
#include <stdexcept>

#include "backend/FreePlayBackendDao.hpp"
#include "backend/FreePlayPrefsDao.hpp"
#include "engine/Dispatcher.hpp"
#include "engine/Random.hpp"

namespace peelora {

// With 5 pictures needed the limit is 20: 19 cached ask for a load, 20 do not. The 64-bit product
// cannot overflow.
bool FreePlayService::isLoadingNeeded(int32_t numberOfPicsNeeded) {
  return static_cast<int64_t>(picsCacheL1.size()) < 4 * int64_t{numberOfPicsNeeded};
}

void FreePlayService::loadPictures(int32_t numberOfPicsNeeded, std::function<void()> successCallback,
                                   ErrorCallback errorCallback) {
  if (!isLoadingNeeded(numberOfPicsNeeded)) {
    if (successCallback) {
      successCallback();
    }
    return;
  }
  // Replaces the list instead of appending, so pictures held both in memory and in the store are
  // not doubled.
  picsCacheL1 = FreePlayPrefsDao::getPictures();
  if (!isLoadingNeeded(numberOfPicsNeeded)) {
    if (successCallback) {
      successCallback();
    }
    return;
  }
  FreePlayBackendDao::getNextPicuturesBundle(
      [successCallback, errorCallback](PictureList bundle) {
        Dispatcher::instance().enqueue([bundle = std::move(bundle), successCallback, errorCallback] {
          BackendCall::runGuarded(
              FreePlayBackendDao::ERROR_LINE,
              [&] {
                picsCacheL1.insert(picsCacheL1.end(), bundle.begin(), bundle.end());
                // Saved before the success callback, which may already take pictures out. If that
                // callback throws, the bundle stays cached.
                FreePlayPrefsDao::savePictures(picsCacheL1);
                if (successCallback) {
                  successCallback();
                }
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
  // The index must stay below size(), so this relies on the upper bound of the range being
  // exclusive.
  PicturePtr picture = picsCacheL1[static_cast<size_t>(Random::range(0, static_cast<int>(picsCacheL1.size())))];
  markFreePlayPictureAsUsed(picture);
  return picture;
}

void FreePlayService::dropPicturesAt(const std::string& url) {
  // Null entries are skipped and stay in the list.
  std::erase_if(picsCacheL1, [&url](const PicturePtr& picture) { return picture && picture->url == url; });
  FreePlayPrefsDao::savePictures(picsCacheL1);
}

void FreePlayService::markFreePlayPictureAsUsed(const PicturePtr& pictureToMark) {
  auto found = std::find(picsCacheL1.begin(), picsCacheL1.end(), pictureToMark);
  if (found != picsCacheL1.end()) {
    picsCacheL1.erase(found);
  }
  FreePlayPrefsDao::savePictures(picsCacheL1);
}

}  // namespace peelora
