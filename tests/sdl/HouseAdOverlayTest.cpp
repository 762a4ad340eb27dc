/*
 * Follows a house advertisement from the mobile services that start it, through the overlay that
 * draws it, to the scene behind it. The fixture loads a scene with one button. The overlay tests
 * install their services, create the overlay among the kept objects, ask for an interstitial and
 * then let the driver run frames and taps. The counter of clicks behind and the listener for
 * completed advertisements together tell where each tap ended up.
 */
#include "app/HouseAdOverlay.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "TempPath.hpp"
#include "engine/Button.hpp"
#include "engine/Canvas.hpp"
#include "engine/Engine.hpp"
#include "engine/RecordingRenderer.hpp"
#include "engine/Scene.hpp"
#include "engine/SceneDriver.hpp"
#include "engine/SceneManager.hpp"
#include "engine/UiImage.hpp"
#include "platform/net/ImageDecoder.hpp"
#include "platform/sdl/AssetDirectory.hpp"
#include "platform/services/desktop/DesktopMobileServices.hpp"
#include "platform/services/memory/MemoryMobileServices.hpp"

namespace peelora {
namespace {

// A scene whose whole canvas is one button, so any click that reaches the scene counts.
class HouseAdOverlayTest : public testing::Test {
 protected:
  void SetUp() override {
    Engine::reset();
    SceneManager::registerScene("Behind", [](Scene& scene) {
      GameObject& canvas = scene.createObject("Canvas");
      canvas.addComponent<Canvas>();
      GameObject& button = scene.createObject("Button", &canvas);
      // Half of 1080 and half of 1920: the button is centred on the canvas, so its size reaches
      // every edge.
      button.transform().setLocalPosition({540, 960, 0});
      button.transform().setSize({1080, 1920});
      button.addComponent<UiImage>();
      button.addComponent<Button>().onClick.addListener([] { ++clicksBehind; });
    });
    // The counter is static and outlives the fixture, so a count from an earlier test would carry
    // over without this.
    clicksBehind = 0;
    driver.loadScene("Behind");
  }
  void TearDown() override {
    // The listener added in installDesktopServices captures `this`, so the services must not stay
    // installed once the fixture is gone.
    MobileServices::setInstance(nullptr);
    Engine::reset();
  }

  // The desktop services with the bundled house advertisement, initialised and installed.
  std::shared_ptr<DesktopMobileServices> installDesktopServices() {
    DesktopMobileServices::Options options;
    options.dataDir = tempPath("peelora-ad-data-").string();
    options.picturesDir = tempPath("peelora-ad-pictures-").string();
    options.houseAdImage = HouseAdOverlay::imagePath(AssetDirectory::fromEnvironment());
    auto services = std::make_shared<DesktopMobileServices>(options);
    services->initialize();
    MobileServices::setInstance(services);
    services->interstitialAdCompleted().add([this](const std::string& network, const std::string& location) {
      ++completed;
      completedNetwork = network;
      completedLocation = location;
    });
    return services;
  }

  // Static because the button's listener captures nothing and so cannot reach a member of the
  // fixture.
  static inline int clicksBehind = 0;
  SceneDriver driver;
  int completed = 0;
  std::string completedNetwork;
  std::string completedLocation;
};

TEST_F(HouseAdOverlayTest, TheBundledAdvertisementIsAPortraitPicture) {
  const std::string path = HouseAdOverlay::imagePath(AssetDirectory::fromEnvironment());
  ASSERT_FALSE(path.empty()) << "assets/Ads holds the house advertisement";
  const auto decoded = ImageDecoder::decodeFile(path);
  // The image is null when decoding fails, so the test stops here before the size is read through
  // it.
  ASSERT_TRUE(decoded.image) << decoded.error;
  EXPECT_EQ(decoded.image->width(), 1080);
  EXPECT_EQ(decoded.image->height(), 1920);
}

TEST_F(HouseAdOverlayTest, ShowsOverTheSceneAndAClickClosesItWithTheCompletedEvent) {
  auto services = installDesktopServices();
  HouseAdOverlay& overlay = HouseAdOverlay::create(SceneManager::keptObjects());
  ASSERT_TRUE(services->isInterstitialAdReady());
  EXPECT_FALSE(overlay.visible());

  services->showInterstitialAd();
  RecordingRenderer renderer;
  driver.setRenderer(&renderer);
  driver.frame();
  ASSERT_TRUE(overlay.visible());
  // Must hold before back() is called, which needs at least one command.
  ASSERT_FALSE(renderer.commands().empty());
  const auto& last = renderer.commands().back();
  EXPECT_EQ(last.kind, RecordingRenderer::Kind::Image) << "the picture is drawn last, over the scene";
  // Compares addresses: the renderer must get the very image the services hold, not an equal copy.
  EXPECT_EQ(last.source, services->houseInterstitial()->image().get());
  EXPECT_EQ(last.rect.width, 1080);
  EXPECT_EQ(last.rect.height, 1920);

  // This point lies on the button as well, so a tap that passed through the overlay would be
  // counted in clicksBehind.
  driver.tapAt({540, 1300});
  driver.frame();
  EXPECT_FALSE(overlay.visible());
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(completedNetwork, "house");
  EXPECT_EQ(completedLocation, "Default");
  EXPECT_EQ(clicksBehind, 0) << "the click that closes the advertisement reaches nothing behind it";

  // The same point as before, now without the overlay: the click count goes up while the completed
  // count stays at 1, so closing is reported once.
  driver.tapAt({540, 1300});
  EXPECT_EQ(clicksBehind, 1) << "once closed, the scene takes clicks again";
  EXPECT_EQ(completed, 1);
}

TEST_F(HouseAdOverlayTest, AnAdvertisementLeftAloneGoesAwayByItself) {
  auto services = installDesktopServices();
  HouseAdOverlay& overlay = HouseAdOverlay::create(SceneManager::keptObjects());
  services->showInterstitialAd();
  // Still showing after 4.5 s and gone after 5.5 s in all, so the limit lies between the two.
  // Running out of time reports completion just as a click does.
  driver.seconds(4.5f);
  EXPECT_TRUE(overlay.visible());
  driver.seconds(1.0f);
  EXPECT_FALSE(overlay.visible());
  EXPECT_EQ(completed, 1);
}

TEST_F(HouseAdOverlayTest, OtherMobileServicesLeaveItHiddenAndClickThrough) {
  auto memory = std::make_shared<MemoryMobileServices>();
  memory->setInterstitialReady(true);
  // Held, so the services still count an advertisement as running while the overlay is checked; it
  // must stay hidden because of whose advertisement it is, not because none is running.
  memory->holdInterstitials(true);  // its advertisement is on screen until finished
  MobileServices::setInstance(memory);
  HouseAdOverlay& overlay = HouseAdOverlay::create(SceneManager::keptObjects());
  memory->showInterstitialAd();
  driver.frame();
  EXPECT_FALSE(overlay.visible());
  driver.tapAt({540, 960});
  EXPECT_EQ(clicksBehind, 1);
}

}  // namespace
}  // namespace peelora
