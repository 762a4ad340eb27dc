/*
 * Ties decoded samples to a clip's lifetime: the clip owns the chunk and frees it.
 */
#include "platform/sdl/SdlAudioClip.hpp"

#include <SDL_mixer.h>

namespace peelora {

SdlAudioClip::SdlAudioClip(std::string path, Mix_Chunk* chunk, float length)
    : AudioClip(std::move(path), length), chunk_(chunk) {}

SdlAudioClip::~SdlAudioClip() {
  if (chunk_ != nullptr) Mix_FreeChunk(chunk_);
}

}  // namespace peelora
