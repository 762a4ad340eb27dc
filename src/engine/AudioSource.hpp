#pragma once

#include <memory>

#include "engine/AudioClip.hpp"
#include "engine/Component.hpp"

namespace peelora {

// The scene's sound source; plays through the installed AudioPlayer.
class AudioSource : public Component {
 public:
  std::shared_ptr<AudioClip> clip;
  float volume = 1.0f;

  void play();
  void playOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale = 1.0f);
};

}  // namespace peelora
