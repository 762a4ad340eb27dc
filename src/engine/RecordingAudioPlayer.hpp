#pragma once

#include <string>
#include <vector>

#include "engine/AudioPlayer.hpp"

namespace peelora {

// Plays nothing and remembers what it was asked to play (tests read it).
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

}  // namespace peelora
