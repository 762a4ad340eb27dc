/*
 * Sends each static Audio call through one shared player, which is created on first use inside
 * installed().
 */
#include "engine/Audio.hpp"

#include "engine/AudioPlayer.hpp"
#include "engine/RecordingAudioPlayer.hpp"

namespace peelora {

namespace {

std::shared_ptr<AudioPlayer>& installed() {
  static std::shared_ptr<AudioPlayer> player = std::make_shared<RecordingAudioPlayer>();
  return player;
}

}  // namespace

AudioPlayer& Audio::player() { return *installed(); }

void Audio::setPlayer(std::shared_ptr<AudioPlayer> player) {
  // Assigns through the returned reference, so the next call already reaches the new player; a
  // reference taken earlier from player() does not keep the old one alive.
  installed() = player ? std::move(player) : std::make_shared<RecordingAudioPlayer>();
}

void Audio::playClipAtPoint(const std::shared_ptr<AudioClip>& clip, Vec3, float volume) {
  player().playOneShot(clip, volume);
}

void Audio::setPaused(bool paused) { player().setPaused(paused); }

bool Audio::isPaused() { return player().paused(); }

}  // namespace peelora
