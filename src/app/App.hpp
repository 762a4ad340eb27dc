#pragma once

#include <memory>
#include <string>

#include "app/AppOptions.hpp"
#include "core/SceneNames.hpp"
#include "platform/sdl/SdlPlatform.hpp"
#include "platform/services/BackendLauncher.hpp"
#include "platform/services/desktop/InstanceLock.hpp"

namespace peelora {

// The game program: opens the SDL platform, installs the services, registers the scenes, loads
// the first scene and runs the frame loop until the player quits (or --frames is used up).
// run() calls, in this order:
//   (the platform opens and fills PlatformHooks: clipboard, notice, frame capture, background, quit)
//   installServices()  - settings, outside services, the backend
//   registerScenes()   - SceneManager::registerScene(name, builder) for every scene
//   the frame loop, starting with firstScene()
//   shutdown()         - after the last frame, while the platform is still open
class App {
 public:
  // The scene the game starts with: the start-up scene, which finds or creates the account.
  static constexpr const char* FIRST_SCENE = SceneNames::START_UP;

  // launcher: starts the backend when the settings name none (the desktop's embedded backend);
  // null where the game always has one (the browser's is the server that served the page).
  explicit App(AppOptions options, std::shared_ptr<BackendLauncher> launcher = nullptr);
  virtual ~App();

  // Exit status of the program: 0, or 1 when another game runs on the same data folder, the
  // platform (no display without --headless) or the first scene is missing, or the screenshot
  // asked for could not be saved.
  int run();

  // run() in three steps, for a host that owns the frame loop (the browser):
  // start() opens everything up to the first scene (false: the program cannot go on, logged);
  // frame(dt) runs one frame of dt seconds of game time and returns false after the last one;
  // finish() shuts down and gives the exit status.
  bool start();
  bool frame(float dt);
  int finish();

  SdlPlatform& platform() { return *platform_; }
  const AppOptions& options() const { return options_; }

 protected:
  virtual void installServices();
  virtual void registerScenes();
  // The main menu, or with --admin the picture administration screen.
  virtual std::string firstScene() const;
  virtual void shutdown();
  // Lets a front end add to a frame's input before the engine sees it.
  virtual void adjustInput(InputState&) {}

 private:
  void installPlatformHooks();
  // frame() until the last one, paced to about 60 fps unless headless.
  void frameLoop();

  AppOptions options_;
  std::unique_ptr<InstanceLock> instanceLock_;
  std::shared_ptr<BackendLauncher> launcher_;
  std::unique_ptr<SdlPlatform> platform_;
  bool servicesInstalled_ = false;
  long frames_ = 0;
  bool screenshotSaved_ = true;
  bool drawOnlyWanted_ = false;
};

}  // namespace peelora
