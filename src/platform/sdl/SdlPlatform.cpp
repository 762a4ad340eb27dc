/*
 * Starts SDL, its window, renderer, fonts and audio in order of dependence, and takes them down in
 * reverse. A frame runs pollInput, beginFrame, drawing through renderer(), then present;
 * saveScreenshot belongs between the drawing and present. Window sizes are in points and renderer
 * sizes in pixels, which differ on high-DPI displays, so pollInput passes both on to the input.
 */
#include "platform/sdl/SdlPlatform.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>

#include "engine/Audio.hpp"
#include "engine/Log.hpp"
#include "engine/Resources.hpp"
#include "platform/net/ImageDecoder.hpp"
#include "platform/sdl/SdlResourceLoader.hpp"

namespace peelora {

namespace {

// The canvas colour and the bars around it.
constexpr Color BACKGROUND{255, 214, 102, 255};
constexpr Color BARS{38, 24, 64, 255};

}  // namespace

// The constructor does nothing that can fail. When open gives up halfway, the platform is
// destroyed here, and the destructor undoes just the steps that were reached.
std::unique_ptr<SdlPlatform> SdlPlatform::create(const Options& options, AssetDirectory assets, std::string& error) {
  std::unique_ptr<SdlPlatform> platform(new SdlPlatform(options, std::move(assets)));
  if (!platform->open(error)) return nullptr;
  return platform;
}

SdlPlatform::SdlPlatform(const Options& options, AssetDirectory assets)
    : options_(options), assets_(std::move(assets)) {}

SdlPlatform::~SdlPlatform() {
  // Cached clips and images go before the mixer and SDL close.
  Resources::reset();
  Audio::setPlayer(nullptr);
  audio_.reset();
  // The renderer was built on both the fonts and the SDL renderer, so it goes before either. The
  // fonts in turn go before TTF_Quit.
  renderer_.reset();
  fonts_.reset();
  if (textInput_) SDL_StopTextInput();
  if (sdlRenderer_ != nullptr) SDL_DestroyRenderer(sdlRenderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  if (ttfStarted_) TTF_Quit();
  if (sdlStarted_) {
    IMG_Quit();
    SDL_Quit();
  }
}

void SdlPlatform::setWindowIcon() {
  // The same picture as the desktop entry's icon; a window without it still works.
  const auto path = assets_.find("Icons/app_icon", {".png"});
  SDL_Surface* icon = path ? IMG_Load(path->c_str()) : nullptr;
  if (icon == nullptr) {
    Log::info("No window icon (Icons/app_icon.png)");
    return;
  }
  SDL_SetWindowIcon(window_, icon);
  // SDL keeps its own copy of the icon, so the surface can go at once.
  SDL_FreeSurface(icon);
}

bool SdlPlatform::displayFound() {
  // SDL falls back to drivers that draw into memory when no display can be opened; a window there
  // would be invisible. They count only when asked for by name.
  const std::string driver = SDL_GetCurrentVideoDriver() != nullptr ? SDL_GetCurrentVideoDriver() : "";
  if (driver != "offscreen" && driver != "dummy") return true;
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  // The match is exact: SDL_VIDEODRIVER=dummy accepts the dummy driver, while a list such as
  // "wayland,dummy" that ends up on it does not.
  return asked != nullptr && driver == asked;
}

bool SdlPlatform::open(std::string& error) {
  if (options_.headless) {
    // The dummy driver keeps a plain framebuffer in memory: no display, and nothing left behind.
    const bool software = options_.renderDriver.empty();
    // The drivers are chosen during SDL_Init, so these hints must come first. An empty
    // renderDriver gives the dummy driver with software rendering; "opengles2" gives the offscreen
    // driver with that renderer.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, software ? "dummy" : "offscreen");
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, software ? "software" : options_.renderDriver.c_str());
  }
  SDL_SetHint(SDL_HINT_ORIENTATIONS, "Portrait PortraitUpsideDown");
  // Touches arrive as finger events; mouse clicks must not come back as made-up touches.
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  // Android: the back key arrives as SDL_SCANCODE_AC_BACK instead of ending the activity.
  SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    error = std::string("Cannot start SDL video: ") + SDL_GetError();
    return false;
  }
  // Set as soon as SDL runs, so that a failure further down still leads to SDL_Quit.
  sdlStarted_ = true;
  if (!options_.headless && !displayFound()) {
    error = std::string("No display found (the video driver would be \"") + SDL_GetCurrentVideoDriver() +
            "\"): set DISPLAY or WAYLAND_DISPLAY, or run with --headless";
    return false;
  }
  IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG | IMG_INIT_WEBP);
  if (TTF_Init() != 0) {
    error = std::string("Cannot start SDL_ttf: ") + TTF_GetError();
    return false;
  }
  ttfStarted_ = true;

  int width = options_.width;
  int height = options_.height;
  // One missing dimension discards the other as well. If the display's bounds cannot be read, 1080
  // x 1920 stays.
  if (width <= 0 || height <= 0) {
    width = 1080;
    height = 1920;
    SDL_Rect usable{};
    if (!options_.headless && SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0) {
      // Portrait 9:16 at 90 % of the usable height, narrower if the display is.
      height = std::max(320, usable.h * 9 / 10);
      width = height * 9 / 16;
      // With a usable area of 400 x 1000, the height is 900 and the width 506, which is too wide;
      // the window becomes 400 x 711.
      if (width > usable.w) {
        width = usable.w;
        height = width * 16 / 9;
      }
    }
  }
  const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | (options_.headless ? SDL_WINDOW_HIDDEN : 0);
  window_ = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                             flags);
  if (window_ == nullptr) {
    error = std::string("Cannot open a window: ") + SDL_GetError();
    return false;
  }
  SDL_SetWindowMinimumSize(window_, 180, 320);
  setWindowIcon();
  // On a display, a failed accelerated renderer falls back to software below. A render driver
  // named for headless use gets no such fallback, since measurements would then silently describe
  // a different renderer.
  if (!options_.headless) {
    sdlRenderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  } else if (!options_.renderDriver.empty()) {
    sdlRenderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
    if (sdlRenderer_ == nullptr) {
      error = "Cannot make the " + options_.renderDriver + " renderer: " + SDL_GetError();
      return false;
    }
  }
  if (sdlRenderer_ == nullptr) {
    sdlRenderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  }
  if (sdlRenderer_ == nullptr) {
    error = std::string("Cannot make a renderer: ") + SDL_GetError();
    return false;
  }
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(sdlRenderer_, &info);
  // Taken from what the renderer reports, not from what was asked for, because the fallback may
  // lack vsync and the frame loop relies on this answer.
  vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
  // SDL can start with text input already on; stopping it makes the real state agree with
  // textInput_, which begins false.
  SDL_StopTextInput();

  fonts_ = std::make_unique<FontLibrary>(assets_);
  renderer_ = std::make_unique<SdlRenderer>(sdlRenderer_, *fonts_);
  audio_ = std::make_shared<SdlAudio>(assets_);
  // The result is ignored on purpose: without a device the game goes on in silence.
  audio_->open();
  Audio::setPlayer(audio_);
  Resources::setLoader(std::make_shared<SdlResourceLoader>(assets_, audio_));
  Log::info(std::string("SDL renderer: ") + info.name + (vsync_ ? " with vsync" : "") +
            "; font: " + fonts_->defaultFontPath().string());
  return true;
}

Vec2 SdlPlatform::windowSize() const {
  int w = 0;
  int h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  return {static_cast<float>(w), static_cast<float>(h)};
}

InputState SdlPlatform::pollInput() {
  input_.beginFrame(windowSize());
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) {
    // A window shown, uncovered or resized again may have lost the pixels the next frame keeps.
    if (event.type == SDL_WINDOWEVENT || event.type == SDL_RENDER_TARGETS_RESET || event.type == SDL_RENDER_DEVICE_RESET) {
      renderer_->invalidate();
    }
    input_.handle(event);
  }
  // Read after the events, so a resize handled in this loop already counts for this frame's
  // pointer position.
  int w = 0;
  int h = 0;
  SDL_GetRendererOutputSize(sdlRenderer_, &w, &h);
  return input_.state({static_cast<float>(w), static_cast<float>(h)});
}

bool SdlPlatform::setClipboardText(const std::string& text) { return SDL_SetClipboardText(text.c_str()) == 0; }

bool SdlPlatform::isMinimized() const {
  // A headless window is created hidden, so without the exception it would count as minimised all
  // the time.
  return (SDL_GetWindowFlags(window_) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0 && !options_.headless;
}

void SdlPlatform::moveToBackground() { SDL_MinimizeWindow(window_); }

void SdlPlatform::setTextInput(bool active) {
  // Repeating the current state does nothing, so callers may set it every frame.
  if (active == textInput_) return;
  textInput_ = active;
  if (active) {
    SDL_StartTextInput();
  } else {
    SDL_StopTextInput();
  }
}

void SdlPlatform::beginFrame() { renderer_->beginFrame(BACKGROUND, BARS); }

void SdlPlatform::present() {
  // Drawing calls are only recorded until endFrame replays them into the SDL renderer, so it has
  // to come before the frame is shown.
  renderer_->endFrame();
  SDL_RenderPresent(sdlRenderer_);
}

bool SdlPlatform::saveScreenshot(const std::string& path) {
  // readFrame replays what is recorded so far and reads the pixels back; after present the back
  // buffer's contents are no longer defined.
  const auto frame = renderer_->readFrame();
  if (!frame) {
    Log::error(std::string("Cannot read the frame: ") + SDL_GetError());
    return false;
  }
  std::string error;
  if (!ImageDecoder::savePng(*frame, path, &error)) {
    Log::error("Cannot save the screenshot " + path + ": " + error);
    return false;
  }
  return true;
}

}  // namespace peelora
