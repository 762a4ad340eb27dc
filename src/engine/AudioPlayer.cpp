/*
 * Records sounds as path, volume and a one-shot flag instead of playing them, and holds the
 * installed player that Audio's static calls reach.
 */
#include "engine/AudioPlayer.hpp"

namespace peelora {

namespace {

std::shared_ptr<AudioPlayer>& installed() {
  static std::shared_ptr<AudioPlayer> player = std::make_shared<RecordingAudioPlayer>();
  return player;
}

}  // namespace

void RecordingAudioPlayer::play(const std::shared_ptr<AudioClip>& clip, float volume) {
  // A null clip leaves no entry, because its path could not be read.
  if (clip) {
    played_.push_back(Played{clip->path(), volume, false});
  }
}

void RecordingAudioPlayer::playOneShot(const std::shared_ptr<AudioClip>& clip, float volume) {
  if (clip) {
    played_.push_back(Played{clip->path(), volume, true});
  }
}

AudioPlayer& Audio::player() { return *installed(); }

void Audio::setPlayer(std::shared_ptr<AudioPlayer> player) {
  // Replaces the shared pointer itself, so references obtained from player() before this must not
  // be kept.
  installed() = player ? std::move(player) : std::make_shared<RecordingAudioPlayer>();
}

void Audio::playClipAtPoint(const std::shared_ptr<AudioClip>& clip, Vec3, float volume) {
  player().playOneShot(clip, volume);
}

}  // namespace peelora
