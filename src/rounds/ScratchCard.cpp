#include "rounds/ScratchCard.hpp"

#include "engine/Guard.hpp"
#include "engine/Renderer.hpp"
#include "engine/Transform.hpp"
#include "rounds/CardSize.hpp"
#include "rounds/RoundsArt.hpp"
#include "rounds/ScratchCoverLook.hpp"

namespace peelora {

int ScratchCard::addProgressListener(ProgressListener listener) {
  listeners.emplace_back(nextListenerId, std::move(listener));
  return nextListenerId++;
}

void ScratchCard::removeProgressListener(int id) {
  std::erase_if(listeners, [id](const auto& entry) { return entry.first == id; });
}

void ScratchCard::awake() {
  model.emplace(CARD_WIDTH, CARD_HEIGHT, brushRadius, softEdge);
  foil = RoundsArt::foil();
  coverImage = foil->copy();
}

Vec2 ScratchCard::toCard(Vec2 design) const {
  const Rect rect = transform().worldRect();
  if (rect.width <= 0 || rect.height <= 0) return {};
  return {(design.x - rect.x) * CARD_WIDTH / rect.width, (design.y - rect.y) * CARD_HEIGHT / rect.height};
}

void ScratchCard::onPointerDown(Vec2 position) {
  const Vec2 p = toCard(position);
  model->beginStroke(p.x, p.y);
  changed();
}

void ScratchCard::onPointerDrag(Vec2 position) {
  const Vec2 p = toCard(position);
  model->moveStroke(p.x, p.y);
  changed();
}

void ScratchCard::onPointerUp(Vec2 position) {
  const Vec2 p = toCard(position);
  model->moveStroke(p.x, p.y);
  model->endStroke();
  changed();
}

// Pixels of the cover are brought up to date at once, so the card under the finger never lags a
// frame behind; only the swept rectangle is rewritten.
void ScratchCard::changed() {
  const auto dirty = model->takeDirty();
  if (!dirty.empty()) {
    ScratchCoverLook::compose(*foil, *model, dirty, *coverImage);
    coverImage->markChanged();
  }
  if (model->erasedPixels() == reportedErased) return;
  reportedErased = model->erasedPixels();
  const float fraction = model->erasedFraction();
  // A copy: a listener may remove itself or others while the event is raised.
  const auto current = listeners;
  for (const auto& entry : current) guarded("Scratch progress listener", [&] { entry.second(fraction); });
}

void ScratchCard::draw(Renderer& renderer) const {
  if (coverImage) renderer.drawImage(*coverImage, transform().worldRect(), Color::white(), transform().rotationZ());
}

}  // namespace peelora
