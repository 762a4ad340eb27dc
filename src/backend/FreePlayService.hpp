#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "backend/BackendCall.hpp"
#include "core/PictureDto.hpp"

namespace peelora {

// The free-play picture cache: in memory, refilled one backend bundle at a time while it holds
// fewer than four games' worth, and stored whole after every change. Main thread, except the
// completion of a fetch (see loadPictures).
class FreePlayService {
 public:
  // In the order received.
  static inline PictureList picsCacheL1;

  // True while the in-memory list holds fewer than 4 x numberOfPicsNeeded pictures.
  static bool isLoadingNeeded(int32_t numberOfPicsNeeded);
  // Ensures the cache: reads the stored list when memory is short and fetches one bundle when
  // that is short too. The bundle is appended, stored and the success callback run on the main
  // thread through the dispatcher (the key-value store is main-thread only); a failed fetch calls
  // errorCallback on the thread that completed the call.
  static void loadPictures(int32_t numberOfPicsNeeded, std::function<void()> successCallback,
                           ErrorCallback errorCallback);
  // Takes a random picture out of the cache. Throws std::out_of_range when the cache is empty.
  static PicturePtr getRandomFreePlayPicture();
  // Removes that very picture object (not an equal one), then stores the cache either way.
  static void markFreePlayPictureAsUsed(const PicturePtr& pictureToMark);
  // Removes every cached picture at that address (one that cannot be downloaded) and stores the cache.
  static void dropPicturesAt(const std::string& url);
};

}  // namespace peelora
