/*
 * Plays sound effects through the main-thread dispatcher and switches all audio on or off. The
 * constructor queues the loading of the clips before a play can be queued through the instance, so
 * queue order alone makes them ready in time. The on/off switch skips the queue and acts at once
 * on the calling thread.
 */
#include "core/AudioUtils.hpp"

#include "engine/Audio.hpp"
#include "engine/AudioSource.hpp"
#include "engine/Dispatcher.hpp"
#include "engine/GameObject.hpp"
#include "engine/Resources.hpp"
#include "engine/SceneManager.hpp"

namespace peelora {

AudioUtils& AudioUtils::getInstance() {
  if (!instance) {
    instance = new AudioUtils();  // lives for the whole run; only tests replace it
  }
  return *instance;
}

void AudioUtils::reset() {
  delete instance;
  instance = nullptr;
}

AudioUtils::AudioUtils() {
  Dispatcher::instance().enqueue([this] {
    click = Resources::loadAudioClip(CLICK_PATH);
    correctAnswer = Resources::loadAudioClip(CORRECT_PATH);
    incorrectAnswer = Resources::loadAudioClip(INCORRECT_PATH);
  });
}

void AudioUtils::playClick() { queuePlay(&AudioUtils::click); }
void AudioUtils::playCorrectAnswer() { queuePlay(&AudioUtils::correctAnswer); }
void AudioUtils::playIncorrectAnswer() { queuePlay(&AudioUtils::incorrectAnswer); }

void AudioUtils::playAudio(std::shared_ptr<AudioClip> audioClip) {
  // The queued action holds its own shared pointer, so the caller may drop the clip before it
  // plays.
  Dispatcher::instance().enqueue([audioClip = std::move(audioClip)] { playNow(audioClip); });
}

void AudioUtils::queuePlay(std::shared_ptr<AudioClip> AudioUtils::*clip) {
  Dispatcher::instance().enqueue([this, clip] { playNow(this->*clip); });
}

void AudioUtils::playNow(const std::shared_ptr<AudioClip>& clip) {
  AudioSource* source = nullptr;
  // Looked up again for each play, so no pointer to the holder is kept across scene changes.
  if (GameObject* holder = SceneManager::findWithTag(AUDIO_TAG)) {
    source = holder->getComponent<AudioSource>();
  }
  if (source) {
    source->clip = clip;
    source->play();
  } else {
    Audio::playClipAtPoint(clip, Vec3{}, 1.0f);
  }
}

bool AudioUtils::isAudioOn() const { return !Audio::isPaused(); }
void AudioUtils::turnOffAudio() { Audio::setPaused(true); }
void AudioUtils::turnOnAudio() { Audio::setPaused(false); }

}  // namespace peelora
