#include "platform/sdl/SdlAudio.hpp"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>

#include "engine/Log.hpp"

namespace peelora {

namespace {

// Channel 0 is the audio source; one-shots take the others.
constexpr int SOURCE_CHANNEL = 0;
constexpr int CHANNELS = 16;

}  // namespace

SoundClip::SoundClip(std::string resourcePath, Mix_Chunk* chunk)
    : resourcePath_(std::move(resourcePath)), chunk_(chunk) {}

SoundClip::~SoundClip() {
  if (chunk_ != nullptr) Mix_FreeChunk(chunk_);
}

float SoundClip::length() const {
  int frequency = 0;
  Uint16 format = 0;
  int channels = 0;
  if (chunk_ == nullptr || Mix_QuerySpec(&frequency, &format, &channels) == 0 || frequency <= 0) return 0;
  const int bytesPerSample = SDL_AUDIO_BITSIZE(format) / 8;
  return static_cast<float>(chunk_->alen) / static_cast<float>(frequency * channels * bytesPerSample);
}

SdlAudio::SdlAudio(AssetDirectory assets) : assets_(std::move(assets)) {}

SdlAudio::~SdlAudio() {
  if (open_) {
    Mix_HaltChannel(-1);
    playing_.clear();
    Mix_CloseAudio();
    Mix_Quit();
  }
}

bool SdlAudio::open() {
  if (open_) return true;
  if (SDL_WasInit(SDL_INIT_AUDIO) == 0 && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Log::error(std::string("No audio: ") + SDL_GetError());
    return false;
  }
  Mix_Init(MIX_INIT_OGG);
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    Log::error(std::string("No audio: ") + Mix_GetError());
    return false;
  }
  Mix_AllocateChannels(CHANNELS);
  Mix_ReserveChannels(1);
  open_ = true;
  return true;
}

std::shared_ptr<SoundClip> SdlAudio::loadClip(const std::string& resourcePath) {
  if (auto it = clips_.find(resourcePath); it != clips_.end()) {
    if (auto clip = it->second.lock()) return clip;
  }
  const auto file = assets_.find(resourcePath, {".ogg", ".wav"});
  if (!file) {
    Log::error("Sound not found: " + resourcePath);
    return nullptr;
  }
  Mix_Chunk* chunk = nullptr;
  if (open_) {
    chunk = Mix_LoadWAV(file->string().c_str());
    if (chunk == nullptr) {
      Log::error("Cannot load sound " + file->string() + ": " + Mix_GetError());
      return nullptr;
    }
  }
  // Without a device the clip exists but holds no samples, so callers behave the same.
  auto clip = std::make_shared<SoundClip>(resourcePath, chunk);
  clips_[resourcePath] = clip;
  return clip;
}

void SdlAudio::playOnSource(const std::shared_ptr<SoundClip>& clip) {
  if (!open_ || !clip || clip->chunk() == nullptr) return;
  Mix_HaltChannel(SOURCE_CHANNEL);
  Mix_Volume(SOURCE_CHANNEL, MIX_MAX_VOLUME);
  if (Mix_PlayChannel(SOURCE_CHANNEL, clip->chunk(), 0) >= 0) {
    playing_[SOURCE_CHANNEL] = clip;
    if (paused_) Mix_Pause(SOURCE_CHANNEL);
  }
}

bool SdlAudio::sourceIsPlaying() const { return open_ && Mix_Playing(SOURCE_CHANNEL) != 0; }

void SdlAudio::playOneShot(const std::shared_ptr<SoundClip>& clip, float volume) {
  if (!open_ || !clip || clip->chunk() == nullptr) return;
  const int channel = Mix_PlayChannel(-1, clip->chunk(), 0);
  if (channel < 0) return;  // every channel busy: the effect is skipped
  Mix_Volume(channel, static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
  playing_[channel] = clip;
  if (paused_) Mix_Pause(channel);
}

void SdlAudio::setPaused(bool paused) {
  paused_ = paused;
  if (!open_) return;
  if (paused) {
    Mix_Pause(-1);
  } else {
    Mix_Resume(-1);
  }
}

}  // namespace peelora
