#include "engine/DrawOrder.hpp"

#include <algorithm>
#include <climits>

#include "engine/Canvas.hpp"
#include "engine/GameObject.hpp"
#include "engine/Scene.hpp"

namespace peelora {

namespace {

struct Layer {
  int order;
  std::vector<Component*> items;
};

void visit(GameObject& object, std::vector<Layer>& layers, size_t layer, bool insideCanvas) {
  if (object.isDestroyed() || !object.activeSelf()) {
    return;
  }
  if (Canvas* canvas = object.getComponent<Canvas>()) {
    if (!canvas->enabled()) {
      return;
    }
    if (!insideCanvas) {
      layers.push_back(Layer{canvas->sortingOrder, {}});
      layer = layers.size() - 1;
      insideCanvas = true;
    }
  }
  for (const auto& c : object.components()) {
    if (c->enabled() && !c->isDestroyed()) {
      layers[layer].items.push_back(c.get());
    }
  }
  for (const auto& child : object.children()) {
    visit(*child, layers, layer, insideCanvas);
  }
}

}  // namespace

std::vector<Component*> DrawOrder::of(const std::vector<const Scene*>& scenes) {
  std::vector<Layer> layers{Layer{INT_MIN, {}}};
  for (const Scene* scene : scenes) {
    for (const auto& root : scene->roots()) {
      visit(*root, layers, 0, false);
    }
  }
  std::stable_sort(layers.begin(), layers.end(), [](const Layer& a, const Layer& b) { return a.order < b.order; });
  std::vector<Component*> result;
  for (const Layer& layer : layers) {
    result.insert(result.end(), layer.items.begin(), layer.items.end());
  }
  return result;
}

Component* DrawOrder::hit(const std::vector<const Scene*>& scenes, Vec2 point) {
  const auto order = of(scenes);
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    Component* c = *it;
    if (c->isRaycastTarget() && c->transform().containsPoint(point)) {
      return c;
    }
  }
  return nullptr;
}

Component* DrawOrder::pointerHandlerFor(Component* target) {
  for (GameObject* object = target ? &target->gameObject() : nullptr; object; object = object->parent()) {
    for (const auto& c : object->components()) {
      if (c->handlesPointer() && c->isActiveAndEnabled()) {
        return c.get();
      }
    }
  }
  return nullptr;
}

}  // namespace peelora
