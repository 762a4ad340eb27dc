#pragma once

#include "core/PictureDto.hpp"

namespace peelora {

// The free-play cache in the key-value store, one JSON text under PREFS_KEY. Main thread.
class FreePlayPrefsDao {
 public:
  static constexpr const char* PREFS_KEY = "FREE_PLAY_PICTURES_CACHE";

  // The stored list; empty when nothing or an empty string is stored, and also (with an error
  // line) when the stored text cannot be read.
  static PictureList getPictures();
  // Replaces the stored value with the whole list.
  static void savePictures(const PictureList& pictures);
};

}  // namespace peelora
