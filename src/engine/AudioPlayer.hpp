#pragma once

#include <memory>

#include "engine/AudioClip.hpp"

namespace peelora {

// Sound output, implemented by the platform. Main thread only. The global pause silences
// everything at once and lets it go on when released.
class AudioPlayer {
 public:
  virtual ~AudioPlayer() = default;
  // The audio source's clip: replaces what the source was playing.
  virtual void play(const std::shared_ptr<AudioClip>& clip, float volume) = 0;
  // Overlapping one-shot playing.
  virtual void playOneShot(const std::shared_ptr<AudioClip>& clip, float volume) = 0;
  virtual void setPaused(bool paused) = 0;
  virtual bool paused() const = 0;
};

}  // namespace peelora

// Code that reaches the installed player and the test double through this header keeps working.
#include "engine/Audio.hpp"
#include "engine/RecordingAudioPlayer.hpp"
