#pragma once

#include "engine/AudioClip.hpp"

struct Mix_Chunk;

namespace peelora {

// A clip with its decoded samples. Without an audio device it holds none and plays silence.
class SdlAudioClip : public AudioClip {
 public:
  SdlAudioClip(std::string path, Mix_Chunk* chunk, float length);
  SdlAudioClip(const SdlAudioClip&) = delete;
  SdlAudioClip& operator=(const SdlAudioClip&) = delete;
  ~SdlAudioClip() override;

  Mix_Chunk* chunk() const { return chunk_; }

 private:
  Mix_Chunk* chunk_;
};

}  // namespace peelora
