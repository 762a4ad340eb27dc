#include "app/App.hpp"

#include <SDL.h>

#include <algorithm>

#include "admin/ImageAdderDao.hpp"
#include "admin/ImageAdderScene.hpp"
#include "app/HouseAdOverlay.hpp"
#include "app/NoticeOverlay.hpp"
#include "engine/Application.hpp"
#include "engine/Engine.hpp"
#include "engine/EventSystem.hpp"
#include "engine/Log.hpp"
#include "engine/Ref.hpp"
#include "engine/SceneManager.hpp"
#include "engine/Time.hpp"
#include "leaderboard/LeaderboardScene.hpp"
#include "platform/services/PlatformHooks.hpp"
#include "platform/services/PlatformServices.hpp"
#include "menus/MenuScenes.hpp"
#include "rounds/AutoPlayer.hpp"
#include "rounds/RoundsScenes.hpp"

namespace peelora {

namespace {

constexpr float FRAME_SECONDS = 1.0f / 60.0f;
// A longer frame (the window was dragged, the machine slept) counts as this much game time.
constexpr float LONGEST_FRAME = 0.1f;

}  // namespace

App::App(AppOptions options, std::shared_ptr<BackendLauncher> launcher)
    : options_(std::move(options)), launcher_(std::move(launcher)) {}

App::~App() {
  // Scenes hold clips and images whose SDL copies must go before the platform closes.
  Engine::reset();
  PlatformHooks::setClipboard(nullptr);
  PlatformHooks::setNotice(nullptr);
  PlatformHooks::setCaptureFrame(nullptr);
  PlatformHooks::setMoveToBackground(nullptr);
  PlatformHooks::setQuit(nullptr);
  platform_.reset();
}

void App::installPlatformHooks() {
  SdlPlatform* platform = platform_.get();
  PlatformHooks::setClipboard([platform](const std::string& text) { return platform->setClipboardText(text); });
  // Kept objects over every scene: the services' interstitial and notices show there.
  HouseAdOverlay::create(SceneManager::keptObjects());
  Ref<NoticeOverlay> notice = NoticeOverlay::create(SceneManager::keptObjects());
  PlatformHooks::setNotice([notice](const std::string& text) {
    if (NoticeOverlay* overlay = notice.get()) overlay->show(text);
  });
  // Whoever captures waits for the end of the frame first, so the frame is drawn by then.
  PlatformHooks::setCaptureFrame([platform] { return platform->renderer().readFrame(); });
  PlatformHooks::setMoveToBackground([platform] { platform->moveToBackground(); });
  PlatformHooks::setQuit([platform] { platform->requestQuit(); });
}

void App::installServices() {
  if (!options_.settings) return;
  // Without a backend address the embedded backend starts; a failure is logged and the game
  // still starts, so its error route can show. The house interstitial is configured here; whether
  // it is ever shown is the remote configuration's "advertisements_on", off by default.
  PlatformServices::install(*options_.settings, {launcher_, HouseAdOverlay::imagePath(platform_->assets())});
  ImageAdderDao::setSecretKey(options_.adminSecret);
  servicesInstalled_ = true;
}

void App::shutdown() {
  if (servicesInstalled_) PlatformServices::shutdown();
}

void App::registerScenes() {
  RoundsScenes::registerScenes();
  MenuScenes::registerScenes();
  SceneManager::registerScene(LeaderboardScene::NAME, LeaderboardScene::build);
  // No screen of the game leads to the administration screen; only --admin starts in it.
  if (options_.admin) SceneManager::registerScene(ImageAdderScene::NAME, ImageAdderScene::build);
}

std::string App::firstScene() const { return options_.admin ? ImageAdderScene::NAME : FIRST_SCENE; }

int App::run() {
  if (!start()) return 1;
  frameLoop();
  return finish();
}

bool App::start() {
  std::string error;
  if (options_.settings) {
    // Before the window opens, so a second game says why it stops instead of flashing a window.
    instanceLock_ = InstanceLock::acquire(options_.settings->dataDir, error);
    if (!instanceLock_) {
      Log::error(error);
      return false;
    }
  }
  SdlPlatform::Options platformOptions;
  platformOptions.headless = options_.headless;
  platform_ = SdlPlatform::create(platformOptions, AssetDirectory::fromEnvironment(), error);
  if (!platform_) {
    Log::error(error);
    return false;
  }
  installPlatformHooks();
  installServices();
  registerScenes();
  if (options_.autoplay) AutoPlayer::install(*options_.autoplay, options_.screenshotDir.value_or(""));
  const std::string first = firstScene();
  if (!SceneManager::hasScene(first)) {
    Log::error("No scene named " + first);
    return false;
  }
  SceneManager::loadScene(first);
  SceneManager::applyPendingLoad();
  screenshotSaved_ = !options_.screenshot;
  // Waits on the outside world count real time, also while demo frames run faster than that.
  const double ticksPerSecond = static_cast<double>(SDL_GetPerformanceFrequency());
  Time::setRealClock([ticksPerSecond] { return static_cast<double>(SDL_GetPerformanceCounter()) / ticksPerSecond; });
  // A headless demo draws only the frames it saves (and every Nth when asked): nobody watches the
  // others, and drawing them would take most of its time.
  drawOnlyWanted_ = options_.headless && options_.autoplay;
  return true;
}

bool App::frame(float dt) {
  InputState input = platform_->pollInput();
  if (options_.autoplay) AutoPlayer::applyPointer(input);
  adjustInput(input);
  ++frames_;
  // The frame in which the quit came (a closed window, or Device::quit during the frame) is
  // still drawn, so --screenshot has it.
  bool lastFrame = platform_->quitRequested() || (options_.frames && frames_ >= *options_.frames);

  Engine::update(dt, input);
  lastFrame = lastFrame || platform_->quitRequested() || Application::isQuitRequested();
  bool draw = !drawOnlyWanted_ || AutoPlayer::frameWanted() || (lastFrame && options_.screenshot) ||
              (options_.drawEvery && frames_ % *options_.drawEvery == 0);
  if (draw) platform_->beginFrame();
  Engine::draw(draw ? &platform_->renderer() : nullptr);
  Engine::finishFrame();
  platform_->setTextInput(EventSystem::focused() != nullptr);
  lastFrame = lastFrame || platform_->quitRequested() || Application::isQuitRequested();
  if (lastFrame && options_.screenshot) {
    if (!draw) {
      // The quit came after this frame was left undrawn: draw it now for the picture.
      platform_->beginFrame();
      Engine::draw(&platform_->renderer());
      draw = true;
    }
    screenshotSaved_ = platform_->saveScreenshot(*options_.screenshot);
    if (screenshotSaved_) Log::info("Screenshot saved to " + *options_.screenshot);
  }
  if (draw) platform_->present();
  return !lastFrame;
}

int App::finish() {
  shutdown();
  // A screenshot that was asked for and not written, or a demo run that stopped short, fails the
  // run, so scripts notice.
  return screenshotSaved_ && !(options_.autoplay && AutoPlayer::failed()) ? 0 : 1;
}

void App::frameLoop() {
  Uint64 last = SDL_GetPerformanceCounter();
  const double ticksPerSecond = static_cast<double>(SDL_GetPerformanceFrequency());
  float dt = FRAME_SECONDS;
  while (frame(dt)) {
    if (options_.headless) {
      // Headless frames are not paced: the game clock still steps 1/60 s a frame.
      continue;
    }
    Uint64 now = SDL_GetPerformanceCounter();
    double elapsed = static_cast<double>(now - last) / ticksPerSecond;
    if ((!platform_->vsync() || platform_->isMinimized()) && elapsed < FRAME_SECONDS) {
      SDL_Delay(static_cast<Uint32>((FRAME_SECONDS - elapsed) * 1000.0));
      now = SDL_GetPerformanceCounter();
      elapsed = static_cast<double>(now - last) / ticksPerSecond;
    }
    last = now;
    dt = std::min(static_cast<float>(elapsed), LONGEST_FRAME);
  }
}

}  // namespace peelora
