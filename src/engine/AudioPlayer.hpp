#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/AudioClip.hpp"
#include "engine/Vec.hpp"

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

// The player in use until the platform installs its own: plays nothing, remembers what it was
// asked to play (tests read it).
class RecordingAudioPlayer : public AudioPlayer {
 public:
  struct Played {
    std::string path;
    float volume;
    bool oneShot;
  };

  void play(const std::shared_ptr<AudioClip>& clip, float volume) override;
  void playOneShot(const std::shared_ptr<AudioClip>& clip, float volume) override;
  void setPaused(bool paused) override { paused_ = paused; }
  bool paused() const override { return paused_; }

  const std::vector<Played>& played() const { return played_; }
  void clear() { played_.clear(); }

 private:
  std::vector<Played> played_;
  bool paused_ = false;
};

// Access to the installed player, and the one-shot "at a position" of scenes without a source.
class Audio {
 public:
  static AudioPlayer& player();
  static void setPlayer(std::shared_ptr<AudioPlayer> player);
  // The position is accepted for the API's sake; output is not spatial.
  static void playClipAtPoint(const std::shared_ptr<AudioClip>& clip, Vec3 position, float volume = 1.0f);
  static void setPaused(bool paused) { player().setPaused(paused); }
  static bool isPaused() { return player().paused(); }
};

}  // namespace peelora
