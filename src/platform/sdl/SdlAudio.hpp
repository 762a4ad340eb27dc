#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/sdl/AssetDirectory.hpp"

struct Mix_Chunk;

namespace peelora {

// A loaded sound, shared by whoever plays it.
class SoundClip {
 public:
  SoundClip(std::string resourcePath, Mix_Chunk* chunk);
  SoundClip(const SoundClip&) = delete;
  SoundClip& operator=(const SoundClip&) = delete;
  ~SoundClip();

  const std::string& resourcePath() const { return resourcePath_; }
  Mix_Chunk* chunk() const { return chunk_; }
  // Length in seconds.
  float length() const;

 private:
  std::string resourcePath_;
  Mix_Chunk* chunk_;
};

// Sound through SDL2_mixer: clips by resource path ("Sounds/Click" is assets/Sounds/Click.ogg or
// .wav), one audio source whose clip replaces the one it was playing, one-shot playing that
// overlaps, and a global pause that silences everything at once. Without an audio device (or
// with SDL's dummy driver) every call still works and plays silence. Main thread only.
class SdlAudio {
 public:
  explicit SdlAudio(AssetDirectory assets);
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;
  ~SdlAudio();

  // Opens the device; false (logged) when there is none, and the game then runs silent.
  bool open();
  bool isOpen() const { return open_; }

  // The clip for a resource path, loaded once and then shared; nullptr (logged) when missing.
  std::shared_ptr<SoundClip> loadClip(const std::string& resourcePath);

  // The audio source: stops what it was playing and plays the clip.
  void playOnSource(const std::shared_ptr<SoundClip>& clip);
  bool sourceIsPlaying() const;
  // Plays the clip once on a free channel, over whatever else plays; volume 0..1.
  void playOneShot(const std::shared_ptr<SoundClip>& clip, float volume = 1.0f);

  void setPaused(bool paused);
  bool paused() const { return paused_; }

 private:
  AssetDirectory assets_;
  bool open_ = false;
  bool paused_ = false;
  std::map<std::string, std::weak_ptr<SoundClip>> clips_;
  // Clips that were started keep their chunk alive until the mixer is closed.
  std::map<int, std::shared_ptr<SoundClip>> playing_;
};

}  // namespace peelora
