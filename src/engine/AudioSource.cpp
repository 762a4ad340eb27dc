/*
 * Passes non-null clips to the installed player; a one-shot multiplies both volumes, so 0.5 scaled
 * by 0.5 gives 0.25.
 */
#include "engine/AudioSource.hpp"

#include "engine/AudioPlayer.hpp"

namespace peelora {

void AudioSource::play() {
  if (clip) {
    Audio::player().play(clip, volume);
  }
}

void AudioSource::playOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale) {
  if (oneShot) {
    Audio::player().playOneShot(oneShot, volume * volumeScale);
  }
}

}  // namespace peelora
