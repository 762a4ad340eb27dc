/*
 * Appends each request with a non-null clip to one list in call order, with oneShot telling the
 * two calls apart.
 */
#include "engine/RecordingAudioPlayer.hpp"

namespace peelora {

void RecordingAudioPlayer::play(const std::shared_ptr<AudioClip>& clip, float volume) {
  if (clip) {
    played_.push_back(Played{clip->path(), volume, false});
  }
}

void RecordingAudioPlayer::playOneShot(const std::shared_ptr<AudioClip>& clip, float volume) {
  if (clip) {
    played_.push_back(Played{clip->path(), volume, true});
  }
}

}  // namespace peelora
