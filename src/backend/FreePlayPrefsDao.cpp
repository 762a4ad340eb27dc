/*
 * Keeps the free-play picture list in the key-value store as one JSON text, written and read as a
 * whole.
 */
#include "backend/FreePlayPrefsDao.hpp"

#include "backend/PictureDtoListHolder.hpp"
#include "core/RecordSerializer.hpp"
#include "engine/Log.hpp"
#include "platform/services/KeyValueStore.hpp"

namespace peelora {

PictureList FreePlayPrefsDao::getPictures() {
  std::string stored = KeyValueStore::instance().getString(PREFS_KEY, "");
  if (stored.empty()) {
    return {};
  }
  try {
    // Only a format error is turned into an empty list; the unreadable text stays stored until the
    // next save replaces it.
    return RecordSerializer::fromJson<PictureDtoListHolder>(stored).pictures;
  } catch (const RecordFormatError& e) {
    Log::error(std::string("Stored free play pictures could not be read, starting with an empty cache: ") + e.what());
    return {};
  }
}

void FreePlayPrefsDao::savePictures(const PictureList& pictures) {
  PictureDtoListHolder holder;
  holder.pictures = pictures;
  KeyValueStore::instance().setString(PREFS_KEY, RecordSerializer::toJson(holder));
}

}  // namespace peelora
