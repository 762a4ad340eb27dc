/*
 * Plays sounds through SDL_mixer: loadClip decodes a file into a clip that owns its samples, and
 * play and playOneShot both hand the clip to start, which plays it on a channel and records it in
 * playing_. Samples are decoded only while the device is open, so a clip loaded before open
 * succeeds has none and stays silent afterwards too. The pause flag is kept even without a device,
 * and start applies it to each new sound.
 */
#include "platform/sdl/SdlAudio.hpp"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>

#include "engine/Log.hpp"
#include "platform/sdl/SdlAudioClip.hpp"

namespace peelora {

namespace {

// Channel 0 is the audio source; one-shots take the others.
constexpr int SOURCE_CHANNEL = 0;
constexpr int CHANNELS = 16;

// Seconds of sound, from the byte count and the device format the mixer converts samples to. At
// 44100 Hz, 16-bit stereo, a frame is 4 bytes, so 176400 bytes last 1 second.
float lengthOf(const Mix_Chunk* chunk) {
  int frequency = 0;
  Uint16 format = 0;
  int channels = 0;
  if (chunk == nullptr || Mix_QuerySpec(&frequency, &format, &channels) == 0 || frequency <= 0) return 0;
  const int bytesPerFrame = SDL_AUDIO_BITSIZE(format) / 8 * channels;
  return bytesPerFrame > 0 ? static_cast<float>(chunk->alen) / static_cast<float>(frequency * bytesPerFrame) : 0;
}

}  // namespace

SdlAudio::SdlAudio(AssetDirectory assets) : assets_(std::move(assets)) {}

SdlAudio::~SdlAudio() {
  if (!open_) return;
  // Stops the channels before playing_ lets go of clips whose samples they may be reading.
  Mix_HaltChannel(-1);
  playing_.clear();
  Mix_CloseAudio();
  Mix_Quit();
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
  // Keeps channel 0 out of the search for a free channel (-1), so a one-shot cannot take the
  // source's place.
  Mix_ReserveChannels(1);
  open_ = true;
  return true;
}

std::shared_ptr<AudioClip> SdlAudio::loadClip(const std::string& resourcePath) {
  const auto file = assets_.find(resourcePath, {".ogg", ".wav"});
  if (!file) return nullptr;  // Resources reports the missing path
  Mix_Chunk* chunk = nullptr;
  if (open_) {
    // The file is closed here rather than by the mixer, which leaks it when the data is not a sound.
    SDL_RWops* rw = SDL_RWFromFile(file->string().c_str(), "rb");
    if (rw != nullptr) {
      chunk = Mix_LoadWAV_RW(rw, 0);
      SDL_RWclose(rw);
    }
    if (chunk == nullptr) {
      Log::error("Cannot load sound " + file->string() + ": " + Mix_GetError());
      return nullptr;
    }
  }
  return std::make_shared<SdlAudioClip>(resourcePath, chunk, lengthOf(chunk));
}

void SdlAudio::start(const std::shared_ptr<AudioClip>& clip, int channel, float volume) {
  const auto* sdlClip = dynamic_cast<const SdlAudioClip*>(clip.get());
  if (!open_ || sdlClip == nullptr || sdlClip->chunk() == nullptr) return;
  if (channel == SOURCE_CHANNEL) Mix_HaltChannel(SOURCE_CHANNEL);
  const int playing = Mix_PlayChannel(channel, sdlClip->chunk(), 0);
  if (playing < 0) return;  // every channel busy: the effect is skipped
  Mix_Volume(playing, static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
  // Replacing the entry releases the clip that used this channel before; a finished clip stays
  // referenced until then.
  playing_[playing] = clip;
  // A newly started channel runs even if the others are paused, so it is paused on its own.
  if (paused_) Mix_Pause(playing);
}

void SdlAudio::play(const std::shared_ptr<AudioClip>& clip, float volume) { start(clip, SOURCE_CHANNEL, volume); }

void SdlAudio::playOneShot(const std::shared_ptr<AudioClip>& clip, float volume) { start(clip, -1, volume); }

// A paused source still counts as playing.
bool SdlAudio::sourceIsPlaying() const { return open_ && Mix_Playing(SOURCE_CHANNEL) != 0; }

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
