/*
 * Checks which playback AudioUtils chooses and when it happens. A request only takes effect once
 * the Dispatcher is drained or the driver runs a frame, so the tests do one of these before
 * reading the fake audio's list of played clips. With a tagged AudioSource in the scene the clip
 * plays through that source; otherwise it plays as a one-shot.
 */
#include <gtest/gtest.h>

#include "SceneFixture.hpp"
#include "core/AudioObject.hpp"
#include "core/AudioUtils.hpp"
#include "engine/AudioSource.hpp"
#include "engine/Dispatcher.hpp"

namespace peelora {
namespace {

class AudioUtilsTest : public test::SceneFixture {
 protected:
  // The clips are registered here and not in the shared fixture, so that the suite without sound
  // files can start with none of them available.
  void SetUp() override {
    SceneFixture::SetUp();
    for (const char* path : {AudioUtils::CLICK_PATH, AudioUtils::CORRECT_PATH, AudioUtils::INCORRECT_PATH}) {
      Resources::registerAudioClip(path, std::make_shared<AudioClip>(path, 0.2f));
    }
  }

  // Keeps the order of playing but separates one-shots from clips played through a source, so a
  // test can tell which route was taken.
  std::vector<std::string> playedPaths(bool oneShot) const {
    std::vector<std::string> paths;
    for (const auto& p : audio->played()) {
      if (p.oneShot == oneShot) {
        paths.push_back(p.path);
      }
    }
    return paths;
  }
};

TEST_F(AudioUtilsTest, AClickAskedForInTheFrameOfTheFirstInstancePlays) {
  AudioUtils::getInstance().playClick();
  EXPECT_TRUE(audio->played().empty()) << "playing waits for the main thread";
  Dispatcher::instance().drain();
  EXPECT_EQ(playedPaths(true), std::vector<std::string>{"Sounds/Click"});
}

TEST_F(AudioUtilsTest, OnASceneWithAnAudioSourceTheSecondEffectReplacesTheFirst) {
  // Filled when loadScene runs the builder, so it must not be read earlier. The scene owns the
  // component.
  AudioSource* source = nullptr;
  addScene("Round", [&](Scene& scene) {
    GameObject& holder = scene.createObject("Sound");
    holder.setTag(AudioUtils::AUDIO_TAG);
    source = &holder.addComponent<AudioSource>();
  });
  driver.loadScene("Round");
  AudioUtils::getInstance().playCorrectAnswer();
  AudioUtils::getInstance().playIncorrectAnswer();
  driver.frame();
  // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
  // Both effects were started in order, but the source holds one clip, so the later one remains on
  // it.
  EXPECT_EQ(playedPaths(false), (std::vector<std::string>{"Sounds/Correct", "Sounds/IncorrectAnswer"}));
  EXPECT_TRUE(playedPaths(true).empty());
  EXPECT_EQ(source->clip->path(), "Sounds/IncorrectAnswer");
}

TEST_F(AudioUtilsTest, ATaggedObjectWithoutSourceStillPlaysTheEffectOnceAtFullVolume) {
  // The tag alone is not enough: with no AudioSource on the object, the clip must take the
  // one-shot route and not be lost.
  addScene("Round", [](Scene& scene) { scene.createObject("Sound").setTag(AudioUtils::AUDIO_TAG); });
  driver.loadScene("Round");
  auto own = std::make_shared<AudioClip>("Sounds/FinalScore");
  AudioUtils::getInstance().playAudio(own);
  driver.frame();
  ASSERT_EQ(audio->played().size(), 1u);
  EXPECT_EQ(audio->played()[0].path, "Sounds/FinalScore");
  EXPECT_TRUE(audio->played()[0].oneShot);
  EXPECT_FLOAT_EQ(audio->played()[0].volume, 1.0f);
}

TEST_F(AudioUtilsTest, TheSoundSwitchIsTheGlobalPause) {
  AudioUtils& sounds = AudioUtils::getInstance();
  EXPECT_TRUE(sounds.isAudioOn());
  sounds.turnOffAudio();
  EXPECT_FALSE(sounds.isAudioOn());
  // The switch has no state apart from the audio output: turning sound off pauses everything, not
  // just the effects.
  EXPECT_TRUE(audio->paused());
  sounds.turnOnAudio();
  EXPECT_TRUE(sounds.isAudioOn());
}

TEST_F(AudioUtilsTest, AnObjectWithAudioObjectSurvivesSceneChanges) {
  addScene("First", [](Scene& scene) {
    GameObject& music = scene.createObject("Music");
    music.addComponent<AudioObject>();
  });
  addScene("Second");
  driver.loadScene("First");
  driver.loadScene("Second");
  EXPECT_NE(SceneManager::find("Music"), nullptr);
  // The object outlives its scene because it no longer belongs to one: the global search finds it,
  // the active scene does not.
  EXPECT_EQ(SceneManager::activeScene().find("Music"), nullptr);
}

// A build without its sound files: the effects are simply silent.
class AudioUtilsWithoutSoundFiles : public test::SceneFixture {};

TEST_F(AudioUtilsWithoutSoundFiles, PlayNothingAndSayWhichFileIsMissing) {
  AudioUtils::getInstance().playClick();
  AudioUtils::getInstance().playIncorrectAnswer();
  // A null clip is accepted and, like the missing files, plays nothing.
  AudioUtils::getInstance().playAudio(nullptr);
  Dispatcher::instance().drain();
  EXPECT_TRUE(audio->played().empty());
  EXPECT_TRUE(Log::contains("Resource not found: sound \"Sounds/Click\""));
}

}  // namespace
}  // namespace peelora
