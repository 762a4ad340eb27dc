/*
 * Tests loading and playing through the engine's static Resources and Audio calls, with a headless
 * SdlPlatform behind them. The fixture first writes sounds, a broken sound and a small picture
 * into a temporary assets folder, then creates the platform over it. The tests make their requests
 * through the engine and look at the outcome in the returned objects, the log, platform->audio()
 * or the channels of SDL_mixer.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>

#include "engine/Audio.hpp"
#include "engine/AudioPlayer.hpp"
#include "engine/Engine.hpp"
#include "engine/Log.hpp"
#include "engine/Resources.hpp"
#include "platform/net/ImageDecoder.hpp"
#include "platform/sdl/SdlAudioClip.hpp"
#include "platform/sdl/SdlPlatform.hpp"
#include "TempPath.hpp"

#include <SDL_mixer.h>

namespace peelora {
namespace {

// Half a second of a 16-bit mono 22050 Hz square wave.
void writeWav(const std::filesystem::path& path) {
  const uint32_t rate = 22050;
  const uint32_t samples = rate / 2;
  std::ofstream out(path, std::ios::binary);
  // Both helpers write the bytes in the machine's own order. WAV fields are little-endian, so this
  // relies on a little-endian machine.
  auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out << "RIFF";
  // The RIFF size leaves out the first 8 of the 44 header bytes, hence 36. With 11025 samples of 2
  // bytes each it comes to 36 + 22050 = 22086.
  u32(36 + samples * 2);
  out << "WAVEfmt ";
  // The format block is 16 bytes long: PCM, one channel, the sample rate, bytes per second, bytes
  // per sample frame and bits per sample. A change to the sample format must keep these in step
  // with the data size.
  u32(16);
  u16(1);
  u16(1);
  u32(rate);
  u32(rate * 2);
  u16(2);
  u16(16);
  out << "data";
  u32(samples * 2);
  // The sign flips every 50 samples, so one wave takes 100 samples, or about 220 Hz. The cast
  // stores -8000 as 57536, which has the same 16 bits.
  for (uint32_t i = 0; i < samples; ++i) u16(static_cast<uint16_t>((i / 50) % 2 ? 8000 : -8000));
}

// A headless platform over a small assets folder made for the test.
class AudioAndResourcesTest : public testing::Test {
 protected:
  void SetUp() override {
    Engine::reset();
    root = tempPath("peelora-res-");
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "Sounds");
    std::filesystem::create_directories(root / "Icons");
    writeWav(root / "Sounds" / "Click.wav");
    writeWav(root / "Sounds" / "Correct.wav");
    // The name and extension are right, so the file is found and only decoding it can fail.
    std::ofstream(root / "Sounds" / "Broken.wav") << "not a sound";
    // Unequal sides would reveal a swapped width and height; the test later reads (2, 1), the last
    // pixel.
    Image medal(3, 2);
    medal.fill(Color{250, 200, 20, 255});
    ASSERT_TRUE(ImageDecoder::savePng(medal, (root / "Icons" / "gold_medal.png").string()));

    SdlPlatform::Options options;
    options.headless = true;
    options.width = 108;
    options.height = 192;
    std::string error;
    platform = SdlPlatform::create(options, AssetDirectory(root), error);
    ASSERT_TRUE(platform) << error;
  }
  void TearDown() override {
    // The engine is reset while the platform still exists, because Audio::player() refers to an
    // object inside the platform. The files go last.
    Engine::reset();
    platform.reset();
    std::filesystem::remove_all(root);
  }

  std::filesystem::path root;
  std::unique_ptr<SdlPlatform> platform;
};

TEST_F(AudioAndResourcesTest, ResourcePathsFindPackagedImagesAndSounds) {
  const auto medal = Resources::loadImage("Icons/gold_medal");
  ASSERT_TRUE(medal);
  EXPECT_EQ(medal->width(), 3);
  EXPECT_EQ(medal->height(), 2);
  EXPECT_EQ(medal->getPixel(2, 1), (Color{250, 200, 20, 255}));
  EXPECT_TRUE(Resources::loadSprite("Icons/gold_medal"));

  const auto click = Resources::loadAudioClip("Sounds/Click");
  ASSERT_TRUE(click);
  EXPECT_EQ(click->path(), "Sounds/Click");
  EXPECT_NEAR(click->length(), 0.5f, 0.01f);
  // This compares pointers, so an equal but separate copy would fail.
  EXPECT_EQ(Resources::loadAudioClip("Sounds/Click"), click) << "loaded once, then shared";
}

TEST_F(AudioAndResourcesTest, MissingOrBrokenFilesGiveNothingAndAnErrorLine) {
  Log::capture();
  EXPECT_FALSE(Resources::loadImage("Icons/platinum_medal"));
  EXPECT_FALSE(Resources::loadAudioClip("Sounds/Missing"));
  EXPECT_FALSE(Resources::loadAudioClip("Sounds/Broken"));
  EXPECT_FALSE(Resources::loadAudioClip("../Sounds/Click")) << "paths stay inside the assets folder";
  // One line for each of the four failed loads; further lines are allowed.
  EXPECT_GE(Log::capturedLines().size(), 4u);
}

TEST_F(AudioAndResourcesTest, TheSourcePlaysOneClipAtATimeAndThePauseHoldsEverything) {
  ASSERT_TRUE(platform->audio().isOpen()) << "the dummy driver gives a device";
  EXPECT_EQ(&Audio::player(), &platform->audio()) << "the platform's player is installed";
  const auto click = Resources::loadAudioClip("Sounds/Click");
  const auto correct = Resources::loadAudioClip("Sounds/Correct");
  Audio::player().play(click, 1.0f);
  EXPECT_TRUE(platform->audio().sourceIsPlaying());
  Audio::player().play(correct, 1.0f);
  EXPECT_TRUE(platform->audio().sourceIsPlaying());
  Audio::playClipAtPoint(click, {0, 0, 0});

  Audio::setPaused(true);
  EXPECT_TRUE(Audio::isPaused());
  // Started during the pause, to show that the hold also covers sounds that begin later.
  Audio::player().playOneShot(click, 0.5f);
  // Channel -1 asks SDL_mixer about all channels. Mix_Playing counts paused channels too, so equal
  // numbers mean that none is sounding.
  EXPECT_EQ(Mix_Paused(-1), Mix_Playing(-1)) << "every playing channel is held, new ones too";
  Audio::setPaused(false);
  EXPECT_FALSE(Audio::isPaused());
  EXPECT_EQ(Mix_Paused(-1), 0);
}

TEST_F(AudioAndResourcesTest, AClipThePlatformDidNotLoadIsIgnored) {
  // This clip has a path but was built directly, without going through Resources. The null clip
  // below must be ignored in the same way.
  Audio::player().play(std::make_shared<AudioClip>("Sounds/Made-up"), 1.0f);
  Audio::player().playOneShot(nullptr, 1.0f);
  EXPECT_FALSE(platform->audio().sourceIsPlaying());
}

}  // namespace
}  // namespace peelora
