#pragma once

#include <memory>

#include "engine/AudioClip.hpp"

namespace peelora {

// The game's sound effects and the global sound switch. The play operations may be called from
// any thread: they only queue the playing on the main-thread dispatcher. The instance is made on
// first use (main thread in practice) and lives for the whole run.
class AudioUtils {
 public:
  static constexpr const char* AUDIO_TAG = "Audio";
  static constexpr const char* CLICK_PATH = "Sounds/Click";
  static constexpr const char* CORRECT_PATH = "Sounds/Correct";
  static constexpr const char* INCORRECT_PATH = "Sounds/IncorrectAnswer";

  static AudioUtils& getInstance();
  // Drops the instance, so the next getInstance() loads the clips again from the resources (for
  // tests, which reset the resources between cases). Only once the dispatcher's queue is cleared:
  // queued plays refer to the instance.
  static void reset();

  void playClick();
  void playCorrectAnswer();
  void playIncorrectAnswer();
  void playAudio(std::shared_ptr<AudioClip> audioClip);

  // Main thread: the global pause of the engine's audio, not stored across runs.
  bool isAudioOn() const;
  void turnOffAudio();
  void turnOnAudio();

 private:
  AudioUtils();

  // The field is read when the queued action runs, so a play queued before the clips are
  // loaded still finds them (the loading action was queued first).
  void queuePlay(std::shared_ptr<AudioClip> AudioUtils::*clip);
  // On the "Audio" object's source when there is one, else once at the camera's place.
  static void playNow(const std::shared_ptr<AudioClip>& clip);

  static inline AudioUtils* instance = nullptr;

  std::shared_ptr<AudioClip> click;
  std::shared_ptr<AudioClip> correctAnswer;
  std::shared_ptr<AudioClip> incorrectAnswer;
};

}  // namespace peelora
