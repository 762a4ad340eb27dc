/*
 * Tests the services a phone would offer, in their desktop and in-memory forms: region and
 * consent, interstitials, screenshots, sharing and review requests, plus the dialog and event
 * types they rely on. Results reach the tests by two routes: queued callbacks run when the
 * Dispatcher is drained, and text for the player goes through PlatformHooks, which the fixture
 * points at its own members. The Dispatcher, the clock and the hooks are shared by the whole
 * process, so the fixture resets them before a test and detaches the hooks after it. Time moves
 * only when a test steps frames.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "engine/Dispatcher.hpp"
#include "engine/Log.hpp"
#include "engine/Time.hpp"
#include "platform/net/ImageDecoder.hpp"
#include "platform/services/PlatformHooks.hpp"
#include "platform/services/desktop/DesktopMobileServices.hpp"
#include "platform/services/desktop/EeaRegion.hpp"
#include "platform/services/memory/MemoryMobileServices.hpp"

namespace peelora {
namespace {

namespace fs = std::filesystem;

// One locale with its expected answer: 1 for a country in the European Economic Area, 2 for a
// country outside it, 0 when the text names no country.
struct LocaleCase {
  const char* locale;
  int expected;
};

TEST(EeaRegionTest, TheLocalesCountryDecides) {
  // The country decides, not the language: de_DE gives 1 but de_CH gives 2. Norway and Iceland
  // count although they are outside the EU. Encoding and modifier suffixes are ignored, a hyphen
  // works like an underscore, and "xx_12" gives 0 because digits are not a country code.
  const LocaleCase cases[] = {
      {"de_DE.UTF-8", 1}, {"fr_FR", 1},       {"nb_NO.UTF-8", 1},     {"is_IS", 1},  {"sv_SE@euro", 1},
      {"en_GB.UTF-8", 2}, {"en_US.UTF-8", 2}, {"de_CH.UTF-8", 2},     {"pt-BR", 2},  {"C", 0},
      {"POSIX", 0},       {"", 0},            {"en", 0},              {"C.UTF-8", 0}, {"xx_12", 0},
  };
  for (const LocaleCase& c : cases) {
    EXPECT_EQ(EeaRegion::fromLocale(c.locale), c.expected) << c.locale;
  }
}

// LC_ALL and LC_MESSAGES each win over LANG, and a variable set to empty text counts as unset, so
// the third case falls through to LANG.
TEST(EeaRegionTest, TheSystemLocaleFollowsThePosixOrder) {
  EXPECT_EQ(EeaRegion::systemLocale({{"LANG", "en_US.UTF-8"}, {"LC_ALL", "de_AT.UTF-8"}}), "de_AT.UTF-8");
  EXPECT_EQ(EeaRegion::systemLocale({{"LANG", "en_US.UTF-8"}, {"LC_MESSAGES", "pl_PL"}}), "pl_PL");
  EXPECT_EQ(EeaRegion::systemLocale({{"LANG", "en_US.UTF-8"}, {"LC_ALL", ""}}), "en_US.UTF-8");
  EXPECT_EQ(EeaRegion::systemLocale({}), "");
}

class DesktopMobileServicesTest : public ::testing::Test {
 protected:
  DesktopMobileServicesTest() : dir_(fs::temp_directory_path() / ("peelora-mobile-" + std::to_string(::getpid()))) {
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // Work queued by an earlier test would otherwise run at this test's first drain, possibly with
    // references to variables that no longer exist.
    Dispatcher::instance().clear();
    Time::reset();
    PlatformHooks::setClipboard([this](const std::string& text) {
      clipboard_ = text;
      return true;
    });
    PlatformHooks::setNotice([this](const std::string& text) { notices_.push_back(text); });
    PlatformHooks::setCaptureFrame(nullptr);
  }
  // The clipboard and notice hooks capture this fixture, so they must be detached before it is
  // destroyed.
  ~DesktopMobileServicesTest() override {
    PlatformHooks::setClipboard(nullptr);
    PlatformHooks::setNotice(nullptr);
    PlatformHooks::setCaptureFrame(nullptr);
    fs::remove_all(dir_);
  }

  // Without an eea value the region comes from the locale, which by default is German and so
  // answers 1.
  DesktopMobileServices::Options options(std::optional<int> eea = std::nullopt, std::string locale = "de_DE.UTF-8") {
    return {dir_.string(), (dir_ / "Pictures").string(), "", eea, std::move(locale)};
  }

  // Steps frames of 0.1 s of game time as the frame loop does.
  void stepFrames(int frames) {
    for (int i = 0; i < frames; ++i) {
      // The clock moves before the routines run, so a routine that waits on time sees this frame's
      // 0.1 s. One second is ten frames.
      Time::advance(0.1f);
      Dispatcher::instance().drain();
      Dispatcher::instance().advanceRoutines(RoutinePhase::Update);
    }
  }

  fs::path dir_;
  std::string clipboard_;
  std::vector<std::string> notices_;
};

TEST_F(DesktopMobileServicesTest, TheEeaAnswerArrivesOnTheMainThreadFromTheOverrideOrTheLocale) {
  int answer = -1;
  DesktopMobileServices byLocale(options());
  byLocale.checkEEARegion([&](int r) { answer = r; });
  // The callback is queued, not called from inside checkEEARegion, so the answer is still -1 until
  // the drain. It captures a local by reference, which is fine because the drain happens within
  // the test.
  EXPECT_EQ(answer, -1);
  Dispatcher::instance().drain();
  EXPECT_EQ(answer, 1);

  // The locale is still German here, so an answer of 2 can only come from the override.
  DesktopMobileServices overridden(options(2));
  overridden.checkEEARegion([&](int r) { answer = r; });
  Dispatcher::instance().drain();
  EXPECT_EQ(answer, 2);

  DesktopMobileServices unknown(options(std::nullopt, "C"));
  unknown.checkEEARegion([&](int r) { answer = r; });
  Dispatcher::instance().drain();
  EXPECT_EQ(answer, 0);
}

TEST_F(DesktopMobileServicesTest, ConsentSwitchesGrantAndRevokeEveryAdNetwork) {
  DesktopMobileServices services(options());
  EXPECT_EQ(services.adsConsentStatus(MobileServices::GAME_AD_NETWORK), ConsentStatus::Unknown);
  EXPECT_EQ(services.globalConsentStatus(), ConsentStatus::Unknown);
  services.grantAdsConsent();
  // The two switches are moved in opposite directions, then swapped, so a shared state behind them
  // would be noticed.
  services.revokeGlobalConsent();
  EXPECT_EQ(services.adsConsentStatus(MobileServices::GAME_AD_NETWORK), ConsentStatus::Granted);
  EXPECT_EQ(services.globalConsentStatus(), ConsentStatus::Revoked);
  services.revokeAdsConsent();
  services.grantGlobalConsent();
  EXPECT_EQ(services.adsConsentStatus(MobileServices::GAME_AD_NETWORK), ConsentStatus::Revoked);
  EXPECT_EQ(services.globalConsentStatus(), ConsentStatus::Granted);
}

TEST_F(DesktopMobileServicesTest, NoInterstitialIsReadyUnlessOneIsConfigured) {
  DesktopMobileServices services(options());
  services.initialize();
  EXPECT_FALSE(services.isInterstitialAdReady());
  int completed = 0;
  services.interstitialAdCompleted().add([&](const std::string&, const std::string&) { ++completed; });
  // Showing without a ready advertisement raises no completion, even after 10 s of frames. Code
  // that waits for the event must therefore ask isInterstitialAdReady first.
  services.showInterstitialAd();
  stepFrames(100);
  EXPECT_EQ(completed, 0);
}

TEST_F(DesktopMobileServicesTest, AHouseInterstitialCompletesOnceWhenClosedOrAfterItsTime) {
  Image picture(4, 4);
  const std::string path = (dir_ / "house.png").string();
  ASSERT_TRUE(ImageDecoder::savePng(picture, path));
  auto opts = options();
  opts.houseAdImage = path;
  DesktopMobileServices services(opts);
  services.initialize();
  ASSERT_TRUE(services.isInterstitialAdReady());
  std::vector<std::string> networks;
  services.interstitialAdCompleted().add([&](const std::string& network, const std::string&) { networks.push_back(network); });

  services.showInterstitialAd();
  EXPECT_TRUE(services.houseInterstitial()->isShowing());
  EXPECT_FALSE(services.isInterstitialAdReady());
  // After 45 frames, 4.5 s, the picture is still up; after 55 frames, 5.5 s, it has closed by
  // itself. The margin on both sides keeps the test clear of rounding in the summed 0.1f steps.
  stepFrames(45);
  EXPECT_TRUE(networks.empty());
  stepFrames(10);
  EXPECT_EQ(networks, std::vector<std::string>{"house"});

  services.showInterstitialAd();
  services.houseInterstitial()->close();
  // Ten more seconds pass after the early close, so a timer left running from this showing would
  // raise a third completion.
  stepFrames(100);
  EXPECT_EQ(networks.size(), 2u);
}

// Advertisements are off by default: the picture is read only when the game first asks for one.
TEST_F(DesktopMobileServicesTest, TheHousePictureIsReadWhenFirstAskedFor) {
  const std::string path = (dir_ / "later.png").string();
  auto opts = options();
  opts.houseAdImage = path;
  DesktopMobileServices services(opts);
  services.initialize();
  // The file is written only after initialize, so the advertisement can be ready only if the
  // picture is loaded on demand.
  ASSERT_TRUE(ImageDecoder::savePng(Image(4, 4), path));
  EXPECT_TRUE(services.isInterstitialAdReady());
}

TEST_F(DesktopMobileServicesTest, AScreenshotIsSavedUnderItsNameFromTheLastFrame) {
  auto frame = std::make_shared<Image>(6, 5);
  frame->setPixel(1, 1, Color{10, 20, 30, 255});
  // The lambda holds a shared pointer to the frame, which keeps the picture alive for as long as
  // the hook is set.
  PlatformHooks::setCaptureFrame([frame] { return frame; });
  DesktopMobileServices services(options());

  const std::string path = services.saveScreenshot("screenshot");

  EXPECT_EQ(path, (dir_ / "screenshots" / "screenshot.png").string());
  auto back = ImageDecoder::decodeFile(path);
  ASSERT_TRUE(back.image) << back.error;
  // PNG is lossless, so the pixel must come back exactly.
  EXPECT_EQ(back.image->getPixel(1, 1), (Color{10, 20, 30, 255}));
  // A name that would lead out of the screenshots folder, or an empty one, is refused, and the
  // empty path returned tells the caller that nothing was saved.
  EXPECT_EQ(services.saveScreenshot("../escape"), "");
  EXPECT_EQ(services.saveScreenshot(""), "");
}

TEST_F(DesktopMobileServicesTest, SharingCopiesTheTextSavesThePictureAndSaysSo) {
  DesktopMobileServices services(options());
  services.shareURL("https://play.example/store/apps/details?id=com.tollbeck.peelora", "");
  EXPECT_EQ(clipboard_, "https://play.example/store/apps/details?id=com.tollbeck.peelora");
  EXPECT_EQ(notices_.back(), "Link copied to the clipboard");

  Image picture(2, 2);
  const std::string shot = (dir_ / "shot.png").string();
  ASSERT_TRUE(ImageDecoder::savePng(picture, shot));
  services.shareImage(shot, "This is how I scratch :D\nhttps://x", "");
  EXPECT_EQ(clipboard_, "This is how I scratch :D\nhttps://x");
  // The files are counted by extension, so the test does not depend on the name given to the saved
  // copy.
  size_t saved = 0;
  for (const auto& entry : fs::directory_iterator(dir_ / "Pictures")) {
    saved += entry.path().extension() == ".png" ? 1 : 0;
  }
  EXPECT_EQ(saved, 1u);
  EXPECT_EQ(notices_.back(),
            "Picture saved to " + dir_.filename().string() + "/Pictures; the message is on the clipboard")
      << "the folder as a player finds it, not the whole path";
}

TEST_F(DesktopMobileServicesTest, AStoreReviewIsAskedForAtMostOnceInItsInterval) {
  DesktopMobileServices services(options());
  EXPECT_TRUE(services.canRequestStoreReview());
  services.requestStoreReview();
  EXPECT_FALSE(services.canRequestStoreReview());
  EXPECT_EQ(notices_.size(), 1u);
  // A second request inside the interval is dropped silently: no further notice appears. The clock
  // is not moved in this test.
  services.requestStoreReview();
  EXPECT_EQ(notices_.size(), 1u);
}

TEST(ConsentDialogTest, ANonDismissibleDialogEndsOnlyByCompletingItWithEveryToggle) {
  ConsentDialog dialog = ConsentDialog::gameDefault();
  ASSERT_NE(dialog.findToggleById("TG_AD"), nullptr);
  ASSERT_NE(dialog.findToggleById("TG_AN"), nullptr);
  EXPECT_EQ(dialog.findToggleById("TG_XX"), nullptr);
  std::vector<ConsentDialog::Results> completions;
  dialog.completed().add([&](ConsentDialog&, const ConsentDialog::Results& r) { completions.push_back(r); });

  dialog.setToggleOn("TG_AD", true);
  // Passing false makes the dialog non-dismissible, so dismiss returns false and leaves it
  // showing.
  dialog.show(false);
  EXPECT_FALSE(dialog.dismiss());
  EXPECT_TRUE(dialog.isShowing());
  dialog.complete();

  EXPECT_FALSE(dialog.isShowing());
  ASSERT_EQ(completions.size(), 1u);
  // The results include the toggle nobody touched, with its value false, so a handler can tell
  // "off" from "not asked".
  EXPECT_EQ(completions[0], (ConsentDialog::Results{{"TG_AD", true}, {"TG_AN", false}}));
  // The dialog is already closed, so completing it again must not raise the event a second time.
  dialog.complete();
  EXPECT_EQ(completions.size(), 1u);
}

TEST(ServiceEventTest, AHandlerMayRemoveItselfWhileRaised) {
  ServiceEvent<const std::string&, const std::string&> event;
  int once = 0;
  int always = 0;
  // The token is declared before add because the handler captures it by reference. It has its real
  // value by the time of the first raise.
  ServiceEvent<const std::string&, const std::string&>::Token token = 0;
  token = event.add([&](const std::string&, const std::string&) {
    ++once;
    event.remove(token);
  });
  event.add([&](const std::string&, const std::string&) { ++always; });
  event.raise("house", "Default");
  event.raise("house", "Default");
  EXPECT_EQ(once, 1);
  // A count of 2 shows that removing the first handler during the first raise did not make the
  // loop skip the second one.
  EXPECT_EQ(always, 2);
}

TEST(ServiceEventTest, AHandlerThatThrowsIsLoggedAndTheOthersStillRun) {
  Log::capture();
  ServiceEvent<const std::string&, const std::string&> event;
  int later = 0;
  // The throwing handler is added first, so the later one runs only if raise catches the exception
  // and carries on.
  event.add([](const std::string&, const std::string&) { throw std::runtime_error("handler broke"); });
  event.add([&](const std::string&, const std::string&) { ++later; });
  event.raise("house", "Default");
  EXPECT_EQ(later, 1);
  EXPECT_TRUE(Log::contains("Service event handler failed: handler broke"));
}

TEST(MemoryMobileServicesTest, DeliversTheEeaAnswerThroughTheDispatcher) {
  // This test has no fixture, so it empties the shared Dispatcher itself.
  Dispatcher::instance().clear();
  MemoryMobileServices services;
  services.setEEARegion(1);
  int answer = -1;
  services.checkEEARegion([&](int r) { answer = r; });
  EXPECT_EQ(answer, -1);
  Dispatcher::instance().drain();
  EXPECT_EQ(answer, 1);
}

}  // namespace
}  // namespace peelora
