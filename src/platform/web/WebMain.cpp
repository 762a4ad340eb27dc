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
#include <nlohmann/json.hpp>

#include "engine/GameObject.hpp"
#include "engine/Letterbox.hpp"
#include "engine/Log.hpp"
#include "engine/SceneManager.hpp"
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

// For the browser tests, which play by touch and so need to know where things are: the active
// scene's name and, for the active object found by `path`, the centre of its rect as fractions
// of the canvas, as JSON ({"scene": "...", "found": true, "x": 0.5, "y": 0.3}).
EMSCRIPTEN_KEEPALIVE const char* peelora_test_locate(const char* path) {
  using namespace peelora;
  static std::string answer;
  nlohmann::json reply;
  reply["scene"] = SceneManager::activeSceneName();
  GameObject* object = path && *path ? SceneManager::find(path, false) : nullptr;
  reply["found"] = object != nullptr;
  int width = 0;
  int height = 0;
  emscripten_get_canvas_element_size("#canvas", &width, &height);
  if (object && width > 0 && height > 0) {
    const Vec2 size{static_cast<float>(width), static_cast<float>(height)};
    const Vec2 centre = Letterbox(size).designToWindow(object->transform().worldRect().centre());
    reply["x"] = centre.x / size.x;
    reply["y"] = centre.y / size.y;
  }
  answer = reply.dump();
  return answer.c_str();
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
