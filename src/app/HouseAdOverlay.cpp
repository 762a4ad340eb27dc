/*
 * Draws the house interstitial over the game and closes it on a click. Nothing about its state is
 * stored here: drawing, visibility and clicks each ask the source again through one shared check,
 * so they follow the same conditions. The source is a function, which lets a caller supply another
 * interstitial than the installed one.
 */
#include "app/HouseAdOverlay.hpp"

#include <algorithm>

#include "engine/Canvas.hpp"
#include "engine/Letterbox.hpp"
#include "engine/Renderer.hpp"
#include "engine/Scene.hpp"
#include "platform/sdl/AssetDirectory.hpp"
#include "platform/services/desktop/DesktopMobileServices.hpp"

namespace peelora {

namespace {

constexpr Color BACKDROP{20, 8, 40, 235};
constexpr Color WHITE{255, 255, 255, 255};

}  // namespace

HouseAdOverlay& HouseAdOverlay::create(Scene& keptObjects, Source source) {
  GameObject& object = keptObjects.createObject("HouseAd");
  object.addComponent<Canvas>().sortingOrder = SORTING_ORDER;
  HouseAdOverlay& overlay = object.addComponent<HouseAdOverlay>();
  // Until this is set the overlay has no source and counts as hidden.
  overlay.source_ = std::move(source);
  return overlay;
}

std::shared_ptr<HouseInterstitial> HouseAdOverlay::installedInterstitial() {
  // Other mobile services (a phone's, the test doubles) show their own advertisements.
  auto* desktop = dynamic_cast<DesktopMobileServices*>(&MobileServices::instance());
  // Looked up on every call, not once at creation, because App creates the overlay before it
  // installs the services.
  return desktop ? desktop->houseInterstitial() : nullptr;
}

std::string HouseAdOverlay::imagePath(const AssetDirectory& assets) {
  const auto found = assets.find(IMAGE, {".png"});
  return found ? found->string() : "";
}

std::shared_ptr<HouseInterstitial> HouseAdOverlay::showing() const {
  auto interstitial = source_ ? source_() : nullptr;
  // An interstitial that is showing but has no image counts as hidden, so it neither darkens the
  // game nor takes its clicks. The returned shared_ptr keeps it alive while the caller uses it.
  return interstitial && interstitial->isShowing() && interstitial->image() ? interstitial : nullptr;
}

bool HouseAdOverlay::visible() const { return showing() != nullptr; }

void HouseAdOverlay::draw(Renderer& renderer) const {
  const auto interstitial = showing();
  if (!interstitial) return;
  const float canvasWidth = Letterbox::DESIGN_WIDTH;
  const float canvasHeight = Letterbox::DESIGN_HEIGHT;
  renderer.fillRect({0, 0, canvasWidth, canvasHeight}, BACKDROP, 0);
  // A picture of another shape is fitted whole and centred on the backdrop.
  const Image& image = *interstitial->image();
  // The smaller ratio makes both sides fit. On a canvas of 1000 by 2000, a 500 by 500 picture gets
  // min(2, 4) = 2, so it is drawn 1000 by 1000 with its top at 500.
  const float scale = std::min(canvasWidth / static_cast<float>(image.width()),
                               canvasHeight / static_cast<float>(image.height()));
  const float width = static_cast<float>(image.width()) * scale;
  const float height = static_cast<float>(image.height()) * scale;
  renderer.drawImage(image, {(canvasWidth - width) / 2, (canvasHeight - height) / 2, width, height}, WHITE, 0);
}

void HouseAdOverlay::onPointerClick(Vec2) {
  if (const auto interstitial = showing()) interstitial->close();
}

}  // namespace peelora
