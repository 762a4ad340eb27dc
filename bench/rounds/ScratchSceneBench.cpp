/*
 * Times whole frames of the scratch scene with drawing recorded rather than shown. Services, the
 * picture maker and the picture cache are filled first, then a free game is started and the scene
 * loaded, since each step draws on what the earlier ones put in shared static state. Five untimed
 * frames run before the card's rectangle is read, and the loop steers a held pointer from that
 * rectangle.
 */
#include <benchmark/benchmark.h>

#include "backend/FreePlayService.hpp"
#include "core/CurrentGame.hpp"
#include "engine/Engine.hpp"
#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/RecordingRenderer.hpp"
#include "engine/SceneManager.hpp"
#include "platform/services/MemoryAnalyticsClient.hpp"
#include "platform/services/MemoryKeyValueStore.hpp"
#include "platform/services/MemoryMobileServices.hpp"
#include "platform/services/MemoryRemoteConfigClient.hpp"
#include "rounds/PictureRequest.hpp"
#include "rounds/RoundsScenes.hpp"

namespace peelora {
namespace {

// A request that is finished from construction, so a caller that polls isDone() has its image at
// the first check. Each instance fills its own 1200 x 900 image.
class ReadyPicture : public PictureRequest {
 public:
  ReadyPicture() : image_(std::make_shared<Image>(1200, 900)) { image_->fill(Color{90, 160, 220, 255}); }
  bool isDone() const override { return true; }
  bool failed() const override { return false; }
  std::string error() const override { return ""; }
  std::shared_ptr<Image> image() const override { return image_; }

 private:
  std::shared_ptr<Image> image_;
};

// One frame of the scratch scene (input, update, draw to a recording renderer, GUI pass) while a
// finger moves across the card.
void ScratchSceneFrameWhileScratching(benchmark::State& state) {
  Engine::reset();
  Log::setStderr(false);
  KeyValueStore::setInstance(std::make_shared<MemoryKeyValueStore>());
  RemoteConfigClient::setInstance(std::make_shared<MemoryRemoteConfigClient>());
  AnalyticsClient::setInstance(std::make_shared<MemoryAnalyticsClient>());
  MobileServices::setInstance(std::make_shared<MemoryMobileServices>());
  PictureRequest::setMaker([](const std::string&) { return std::make_shared<ReadyPicture>(); });
  RoundsScenes::registerScenes();
  // The cache is stocked before the free game is initialized, so that there are pictures on hand
  // when it starts.
  for (int i = 0; i < 40; ++i) {
    auto picture = std::make_shared<PictureDto>();
    picture->category = "Animals";
    picture->url = "http://127.0.0.1/p.png";
    FreePlayService::picsCacheL1.push_back(picture);
  }
  CurrentGame::initializeNewFreeGame();
  SceneManager::loadScene("SinglePlayerScene");
  SceneManager::applyPendingLoad();
  RecordingRenderer renderer;
  for (int i = 0; i < 5; ++i) Engine::step(1.0f / 60.0f, {}, &renderer);
  const Rect card = SceneManager::find("Canvas/ScratchCard")->transform().worldRect();
  InputState input;
  input.pointerHeld = true;
  int frame = 0;
  for (auto _ : state) {
    // A finger sweeping back and forth across the card, about 45 design pixels a frame.
    const int phase = frame++ % 24;
    // Goes from 0 at phase 0 to 1 at phase 12 and back to 1/12 at phase 23, so the next cycle
    // continues from the left edge without a jump.
    const float t = static_cast<float>(phase < 12 ? phase : 24 - phase) / 12.0f;
    input.pointerWentDown = phase == 0;
    // The row advances once per 24 frames through nine heights, from 0 to 8/9 of the card, and
    // returns to the top after 216 frames.
    input.pointerPosition = {card.x + t * card.width, card.y + card.height * static_cast<float>((frame / 24) % 9) / 9};
    input.pointerScreenPosition = input.pointerPosition;
    Engine::step(1.0f / 60.0f, input, &renderer);
    // Drops the frame's commands so that memory use does not grow with the number of iterations.
    renderer.clear();
  }
  PictureRequest::setMaker(nullptr);
  Engine::reset();
}
BENCHMARK(ScratchSceneFrameWhileScratching)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace peelora
