#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/AudioPlayer.hpp"
#include "platform/sdl/AssetDirectory.hpp"

namespace peelora {

// Sound through SDL2_mixer: clips by resource path ("Sounds/Click" is assets/Sounds/Click.ogg or
// .wav), one audio source whose clip replaces the one it was playing, one-shot playing that
// overlaps, and a global pause that silences everything at once. Without an audio device (or
// with SDL's dummy driver) every call still works and plays silence. Main thread only.
class SdlAudio : public AudioPlayer {
 public:
  explicit SdlAudio(AssetDirectory assets);
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;
  ~SdlAudio() override;

  // Opens the device; false (logged) when there is none, and the game then runs silent.
  bool open();
  bool isOpen() const { return open_; }

  // The clip for a resource path; nullptr (logged) when there is no such file or it cannot be read.
  std::shared_ptr<AudioClip> loadClip(const std::string& resourcePath);

  void play(const std::shared_ptr<AudioClip>& clip, float volume) override;
  void playOneShot(const std::shared_ptr<AudioClip>& clip, float volume) override;
  void setPaused(bool paused) override;
  bool paused() const override { return paused_; }

  bool sourceIsPlaying() const;

 private:
  // Starts the clip on the channel (-1: any free one); keeps the clip alive while it plays.
  void start(const std::shared_ptr<AudioClip>& clip, int channel, float volume);

  AssetDirectory assets_;
  bool open_ = false;
  bool paused_ = false;
  std::map<int, std::shared_ptr<AudioClip>> playing_;
};

}  // namespace peelora
