#pragma once

#include <memory>
#include <string>

#include "engine/Input.hpp"
#include "platform/sdl/AssetDirectory.hpp"
#include "platform/sdl/FontLibrary.hpp"
#include "platform/sdl/SdlAudio.hpp"
#include "platform/sdl/SdlInput.hpp"
#include "platform/sdl/SdlRenderer.hpp"

struct SDL_Window;
struct SDL_Renderer;

namespace peelora {

// The SDL side of the game: a portrait window (resizable, high-DPI) with its renderer, input,
// audio and fonts. Headless, SDL's dummy video driver with the software renderer and the dummy
// audio driver still draw everything, so frames can be read back without a display.
// While it lives it is the engine's audio player (Audio) and resource loader (Resources).
class SdlPlatform {
 public:
  struct Options {
    bool headless = false;
    // Headless only: an SDL render driver to use instead of the software one ("opengles2", say),
    // on the offscreen video driver (EGL); for measuring an accelerated renderer without a display.
    std::string renderDriver;
    // Window size in points; 0 picks a portrait size that fits the display (headless: 1080 x 1920).
    int width = 0;
    int height = 0;
    std::string title = "Peelora";
  };

  // nullptr (and the reason in error) when SDL cannot give a window and a renderer.
  static std::unique_ptr<SdlPlatform> create(const Options& options, AssetDirectory assets, std::string& error);
  SdlPlatform(const SdlPlatform&) = delete;
  SdlPlatform& operator=(const SdlPlatform&) = delete;
  ~SdlPlatform();

  // Reads the events queued since the last frame.
  InputState pollInput();
  bool quitRequested() const { return quit_ || input_.quitRequested(); }
  void requestQuit() { quit_ = true; }
  // Desktop: minimises the window. Android: SDL moves the task to the background.
  void moveToBackground();
  // Puts text on the system clipboard; false when SDL cannot.
  bool setClipboardText(const std::string& text);
  // Shows the on-screen keyboard / takes text input while a field has the focus.
  void setTextInput(bool active);

  void beginFrame();
  // Drops caches of what was not drawn and shows the frame.
  void present();
  // Saves what was drawn so far this frame (call before present) as PNG; false (logged) on failure.
  bool saveScreenshot(const std::string& path);

  SdlRenderer& renderer() { return *renderer_; }
  SdlAudio& audio() { return *audio_; }
  FontLibrary& fonts() { return *fonts_; }
  const AssetDirectory& assets() const { return assets_; }
  bool headless() const { return options_.headless; }
  // A minimised window shows nothing, and presenting to it may not wait for the display.
  bool isMinimized() const;
  // Whether presenting waits for the display's refresh; if not, the frame loop paces itself.
  bool vsync() const { return vsync_; }

 private:
  SdlPlatform(const Options& options, AssetDirectory assets);
  bool open(std::string& error);
  // Whether the video driver SDL chose shows windows to someone.
  static bool displayFound();
  void setWindowIcon();
  Vec2 windowSize() const;

  Options options_;
  AssetDirectory assets_;
  bool sdlStarted_ = false;
  bool ttfStarted_ = false;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* sdlRenderer_ = nullptr;
  bool vsync_ = false;
  bool quit_ = false;
  bool textInput_ = false;
  std::unique_ptr<FontLibrary> fonts_;
  std::unique_ptr<SdlRenderer> renderer_;
  std::shared_ptr<SdlAudio> audio_;
  SdlInput input_;
};

}  // namespace peelora
