#pragma once

#include <memory>

#include "engine/AudioClip.hpp"
#include "engine/Vec.hpp"

namespace peelora {

class AudioPlayer;

// The installed AudioPlayer (a RecordingAudioPlayer until the platform sets its own), and the
// one-shot "at a position" of scenes without a source. Main thread only.
class Audio {
 public:
  static AudioPlayer& player();
  // nullptr puts back a fresh RecordingAudioPlayer.
  static void setPlayer(std::shared_ptr<AudioPlayer> player);
  // The position is accepted for the API's sake; output is not spatial.
  static void playClipAtPoint(const std::shared_ptr<AudioClip>& clip, Vec3 position, float volume = 1.0f);
  static void setPaused(bool paused);
  static bool isPaused();
};

}  // namespace peelora
