/*
 * Runs whole App loops in headless mode and checks the exit code, the number of frames and the
 * saved picture. Small App subclasses register a scene and name it as the first one; components in
 * that scene then count frames, capture a picture or ask to quit. The scene creates those
 * components itself, so results come back through static members, Time::frameCount(), the log and
 * the PNG file, all read after run() returns. A run ends either at the frame limit in the options
 * or when a component quits.
 */
#include "app/App.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/Application.hpp"
#include "engine/Component.hpp"
#include "engine/Log.hpp"
#include "engine/Routine.hpp"
#include "engine/Scene.hpp"
#include "engine/SceneManager.hpp"
#include "engine/Time.hpp"
#include "engine/UiImage.hpp"
#include "platform/net/ImageDecoder.hpp"
#include "platform/services/PlatformHooks.hpp"
#include "TempPath.hpp"

namespace peelora {
namespace {

// Counts the frames the loop ran.
class FrameCounter : public Component {
 public:
  // Static because the test holds no pointer to the component inside the scene. It keeps its value
  // between runs, so a test must set it to zero before it counts.
  static inline int frames = 0;
  void update(float) override { ++frames; }
};

// The program with one scene of its own: a red square in the middle of the canvas.
class RedSquareApp : public App {
 public:
  using App::App;
  bool servicesFirst = false;

 protected:
  // The missing scene name shows the order: the flag becomes true only if this runs before
  // registerScenes has added "RedSquare".
  void installServices() override { servicesFirst = !SceneManager::hasScene("RedSquare"); }
  void registerScenes() override {
    SceneManager::registerScene("RedSquare", [](Scene& scene) {
      GameObject& square = scene.createObject("Square");
      // The square is centred on the 1080 x 1920 canvas and 200 wide, so it spans x 440 to 640.
      // The pixel at x 540 must therefore be red and the one at x 300 must not.
      square.transform().setLocalPosition({540, 960, 0});
      square.transform().setSize({200, 200});
      square.addComponent<UiImage>().color = Color{255, 0, 0, 255};
      square.addComponent<FrameCounter>();
    });
  }
  std::string firstScene() const override { return "RedSquare"; }
};

std::filesystem::path shotPath() {
  return tempPath("peelora-app-", ".png");
}

TEST(AppRun, HeadlessRunStopsAfterTheFramesAndSavesTheLastOne) {
  FrameCounter::frames = 0;
  const auto shot = shotPath();
  // A picture left by an earlier run must not pass for the one this run saves.
  std::filesystem::remove(shot);
  AppOptions options;
  options.headless = true;
  options.frames = 5;
  options.screenshot = shot.string();
  RedSquareApp app(options);
  EXPECT_EQ(app.run(), 0);
  EXPECT_TRUE(app.servicesFirst) << "services are installed before the scenes are registered";
  EXPECT_EQ(FrameCounter::frames, 5);
  EXPECT_EQ(Time::frameCount(), 5u);

  const auto decoded = ImageDecoder::decodeFile(shot.string());
  ASSERT_TRUE(decoded.image) << decoded.error;
  // Headless windows are 1080 x 1920: one pixel a design pixel.
  EXPECT_EQ(decoded.image->width(), 1080);
  EXPECT_EQ(decoded.image->getPixel(540, 960), (Color{255, 0, 0, 255}));
  EXPECT_NE(decoded.image->getPixel(300, 960), (Color{255, 0, 0, 255}));
  std::filesystem::remove(shot);
}

TEST(AppRun, UnwritableScreenshotPathFailsTheRunWithAnErrorLine) {
  AppOptions options;
  options.headless = true;
  options.frames = 1;
  // The parent folder does not exist, so the file cannot be created even though the frame itself
  // can run.
  options.screenshot = "/nonexistent-folder/shot.png";
  RedSquareApp app(options);
  // Capturing has to start before the run, or the error line could not be read back afterwards.
  Log::capture();
  EXPECT_EQ(app.run(), 1);
  EXPECT_FALSE(std::filesystem::exists(*options.screenshot));
  bool reported = false;
  for (const auto& line : Log::capturedLines()) {
    // Other lines may be logged as well, so one line with both the right level and the right text
    // is enough.
    reported |= line.level == LogLevel::Error && line.text.find("Cannot save the screenshot") != std::string::npos;
  }
  EXPECT_TRUE(reported);
}

TEST(AppRun, UnknownFirstSceneEndsWithAnError) {
  // Registers nothing and keeps the firstScene of App, so the run has no scene to start with.
  class NoScenes : public App {
   public:
    using App::App;

   protected:
    void registerScenes() override {}
  };
  AppOptions options;
  options.headless = true;
  options.frames = 1;
  NoScenes app(options);
  EXPECT_EQ(app.run(), 1);
}

// Shows a notice when it starts, captures a frame after the end of frame 2 and quits in frame 3,
// through the hooks the services use.
class HookUser : public Component {
 public:
  // Static so that the picture can still be reached after the run.
  static inline std::shared_ptr<Image> captured;
  void start() override { PlatformHooks::showNotice("Link copied"); }
  void update(float) override {
    // The quit waits one frame longer than the capture, so the routine started here can finish
    // before the loop ends.
    if (Time::frameCount() == 2) startRoutine(captureAfterDrawing());
    if (Time::frameCount() == 3) PlatformHooks::quit();
  }
  static Routine captureAfterDrawing() {
    // Without this wait the capture would be taken during update, before the frame has been drawn.
    co_await endOfFrame();
    captured = PlatformHooks::captureFrame();
  }
};

// Asks the engine to quit in its second frame.
class EngineQuitter : public Component {
 public:
  void update(float) override {
    if (Time::frameCount() == 2) Application::quit();
  }
};

TEST(AppRun, ServicesReachTheWindowThroughThePlatformHooks) {
  class HookApp : public App {
   public:
    using App::App;

   protected:
    void registerScenes() override {
      SceneManager::registerScene("Hooks", [](Scene& scene) { scene.createObject("User").addComponent<HookUser>(); });
    }
    std::string firstScene() const override { return "Hooks"; }
  };
  const auto shot = shotPath();
  AppOptions options;
  options.headless = true;
  // No frame limit is set, so only the component's quit ends this run; the screenshot then shows
  // frame 3.
  options.screenshot = shot.string();
  HookApp app(options);
  EXPECT_EQ(app.run(), 0);
  EXPECT_EQ(Time::frameCount(), 3u) << "quit ends the loop after the frame it came in";

  ASSERT_TRUE(HookUser::captured);
  EXPECT_EQ(HookUser::captured->width(), 1080);
  const auto decoded = ImageDecoder::decodeFile(shot.string());
  ASSERT_TRUE(decoded.image) << decoded.error;
  // The picture captured during the run and the one saved at the end must both show the notice.
  // The second pixel must differ from the first, so a frame of one dark colour would not pass.
  for (const auto& frame : {HookUser::captured, decoded.image}) {
    const Color pill = frame->getPixel(150, 1795);
    EXPECT_LT(pill.r, 90) << "the notice is drawn over the scene";
    EXPECT_NE(frame->getPixel(540, 900), pill);
  }
  std::filesystem::remove(shot);
}

TEST(AppRun, EngineQuitEndsTheLoopAfterItsFrame) {
  class QuitApp : public App {
   public:
    using App::App;

   protected:
    void registerScenes() override {
      SceneManager::registerScene("Quit", [](Scene& scene) { scene.createObject("Q").addComponent<EngineQuitter>(); });
    }
    std::string firstScene() const override { return "Quit"; }
  };
  AppOptions options;
  options.headless = true;
  QuitApp app(options);
  EXPECT_EQ(app.run(), 0);
  // The quit comes during the update of frame 2. That frame is still counted and no third one
  // starts.
  EXPECT_EQ(Time::frameCount(), 2u);
}

}  // namespace
}  // namespace peelora
