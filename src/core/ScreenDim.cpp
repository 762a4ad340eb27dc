#include "core/ScreenDim.hpp"

#include <algorithm>
#include <vector>

#include "engine/Canvas.hpp"
#include "engine/GameObject.hpp"
#include "engine/Transform.hpp"

namespace peelora {

namespace {

// Every dim alive, in every scene (the error screen's is kept across them). Main thread only.
std::vector<const ScreenDim*>& dims() {
  static std::vector<const ScreenDim*> all;
  return all;
}

}  // namespace

ScreenDim::ScreenDim() { dims().push_back(this); }

ScreenDim::~ScreenDim() { std::erase(dims(), this); }

std::optional<int> ScreenDim::shownLayer() const {
  if (!enabled() || isDestroyed() || !gameObject().activeInHierarchy()) return std::nullopt;
  // As the frame is drawn: the outermost canvas gives the layer, and any canvas switched off
  // on the way up hides everything in it.
  std::optional<int> layer;
  for (const Transform* t = &transform(); t; t = t->parent()) {
    if (const Canvas* canvas = t->gameObject().getComponent<Canvas>()) {
      if (!canvas->enabled()) return std::nullopt;
      layer = canvas->sortingOrder;
    }
  }
  return layer.value_or(0);
}

void ScreenDim::draw(Renderer& renderer) const {
  const std::optional<int> mine = shownLayer();
  const bool covered = std::any_of(dims().begin(), dims().end(), [&](const ScreenDim* other) {
    if (other == this) return false;
    const std::optional<int> theirs = other->shownLayer();
    return theirs && mine && *theirs > *mine;
  });
  if (!covered) UiImage::draw(renderer);
}

}  // namespace peelora
