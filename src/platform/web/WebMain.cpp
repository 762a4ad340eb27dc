// The browser build's program. The data folder lives in the browser's IndexedDB: it is read in
// before the game starts and written back a moment after each change and when the page is hidden.
// The frame loop is the browser's: one frame of the game per animation frame.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/App.hpp"
#include "engine/Log.hpp"
#include "platform/services/Settings.hpp"

namespace peelora {

namespace {

constexpr const char* DATA_DIR = "/data";
// A longer frame (a hidden tab, a slow phone) counts as this much game time.
constexpr double LONGEST_FRAME_SECONDS = 0.1;
// How often the data folder is written back to IndexedDB while the game runs.
constexpr double SYNC_SECONDS = 2.0;

// The browser build's App: the back gesture of the browser presses the back key.
class WebApp : public App {
 public:
  using App::App;
  void pressBack() { backPending_ = true; }

 protected:
  void adjustInput(InputState& input) override {
    if (!backPending_) return;
    input.backKeyDown = true;
    input.anyKeyDown = true;
    backPending_ = false;
  }

 private:
  bool backPending_ = false;
};

struct Running {
  std::unique_ptr<WebApp> app;
  double lastFrame = 0;
  double lastSync = 0;
  bool shown = false;
};

Running& running() {
  static Running state;
  return state;
}

void syncDataFolder() {
  EM_ASM({
    if (Module.peeloraSyncing) return;
    Module.peeloraSyncing = true;
    FS.syncfs(false, function(error) {
      Module.peeloraSyncing = false;
      if (error) console.warn('Peelora could not keep its data: ' + error);
    });
  });
}

void frame() {
  Running& state = running();
  const double now = emscripten_get_now() / 1000.0;
  const double dt = std::min(now - state.lastFrame, LONGEST_FRAME_SECONDS);
  state.lastFrame = now;
  if (!state.app->frame(static_cast<float>(dt))) {
    emscripten_cancel_main_loop();
    state.app->finish();
    syncDataFolder();
    return;
  }
  if (!state.shown) {
    state.shown = true;
    EM_ASM({ if (Module.gameShown) Module.gameShown(); });
  }
  if (now - state.lastSync >= SYNC_SECONDS) {
    state.lastSync = now;
    syncDataFolder();
  }
}

}  // namespace

}  // namespace peelora

extern "C" {

// From library_peelora.js: calling it links the JavaScript helpers that SDL's audio needs.
void peelora_web_audio_helpers();

// Called once the data folder has been read in from IndexedDB.
EMSCRIPTEN_KEEPALIVE void peelora_start() {
  using namespace peelora;
  std::string error;
  auto settings = Settings::load(std::nullopt, {{"data_dir", DATA_DIR}}, {}, error);
  if (!settings) {
    Log::error("peelora: " + error);
    return;
  }
  AppOptions options;
  options.settings = std::move(*settings);
  Running& state = running();
  state.app = std::make_unique<WebApp>(options);
  if (!state.app->start()) {
    Log::error("Peelora could not start in this browser");
    EM_ASM({ if (Module.onAbort) Module.onAbort(); });
    return;
  }
  state.lastFrame = state.lastSync = emscripten_get_now() / 1000.0;
  emscripten_set_main_loop(frame, 0, 0);
}

EMSCRIPTEN_KEEPALIVE void peelora_back() {
  if (peelora::running().app) peelora::running().app->pressBack();
}

}  // extern "C"

int main() {
  peelora_web_audio_helpers();
  // The packaged files are in the page's preloaded file system.
  setenv("PEELORA_ASSETS", "/assets", 1);
  EM_ASM(
      {
        FS.mkdir(UTF8ToString($0));
        FS.mount(IDBFS, {}, UTF8ToString($0));
        document.addEventListener('visibilitychange', function() {
          if (document.visibilityState === 'hidden') FS.syncfs(false, function() {});
        });
        FS.syncfs(true, function(error) {
          if (error) console.warn('Peelora starts without its stored data: ' + error);
          Module._peelora_start();
        });
      },
      peelora::DATA_DIR);
  return 0;
}
