/*
 * Flattens scene trees into one list of calls that drawing walks forwards and hit testing walks
 * backwards, so what is drawn last is hit first. visit() goes depth first and appends to the
 * current layer; items() sorts the layers and joins them. The list holds raw pointers, so it is
 * only good while the objects live.
 */
#include "engine/DrawOrder.hpp"

#include <algorithm>
#include <climits>

#include "engine/Canvas.hpp"
#include "engine/GameObject.hpp"
#include "engine/Renderer.hpp"
#include "engine/Scene.hpp"

namespace peelora {

namespace {

struct Layer {
  int order;
  std::vector<DrawOrder::Item> items;
};

// No clip means unlimited, so b is returned as it is. Disjoint rects give an empty size, not a
// negative one: x spans 0..10 and 20..30 give x 20 and width max(0, 10 - 20) = 0.
std::optional<Rect> intersect(const std::optional<Rect>& a, const Rect& b) {
  if (!a) {
    return b;
  }
  const float x = std::max(a->x, b.x);
  const float y = std::max(a->y, b.y);
  const float r = std::min(a->right(), b.right());
  const float bottom = std::min(a->bottom(), b.bottom());
  return Rect{x, y, std::max(0.0f, r - x), std::max(0.0f, bottom - y)};
}

bool outside(const Transform& child, const Rect& clip) {
  const Vec2 size = child.size();
  if (size.x <= 0 || size.y <= 0) {
    return false;  // no rect of its own: its children may be anywhere
  }
  const Rect r = child.worldRect();
  // Touching edges count as outside: a row whose bottom is 100 is left out when the clip starts at
  // 100.
  return r.right() <= clip.x || r.x >= clip.right() || r.bottom() <= clip.y || r.y >= clip.bottom();
}

// The layer is passed as an index because layers can grow during the recursion, and push_back may
// move its elements and leave a reference dangling.
void visit(GameObject& object, std::vector<Layer>& layers, size_t layer, bool insideCanvas,
           std::optional<Rect> clip) {
  // activeSelf() is enough here, since an inactive parent returns before its children are visited.
  if (object.isDestroyed() || !object.activeSelf()) {
    return;
  }
  if (Canvas* canvas = object.getComponent<Canvas>()) {
    if (!canvas->enabled()) {
      return;
    }
    // Only the outermost canvas opens a layer. A nested one stays in that layer at its place in
    // the tree, and its sortingOrder has no effect.
    if (!insideCanvas) {
      layers.push_back(Layer{canvas->sortingOrder, {}});
      layer = layers.size() - 1;
      insideCanvas = true;
    }
  }
  std::optional<Rect> childClip = clip;
  bool clips = false;
  Component* grouping = nullptr;
  for (const auto& c : object.components()) {
    if (c->enabled() && !c->isDestroyed()) {
      // A component's own call carries the clip from its ancestors; the rect it sets for clipping
      // applies to its children only.
      layers[layer].items.push_back(DrawOrder::Item{c.get(), DrawOrder::Call::Draw, clip});
      if (c->clipsChildren()) {
        childClip = intersect(childClip, c->transform().worldRect());
        clips = true;
      }
      if (c->drawsChildrenAsGroups()) grouping = c.get();
    }
  }
  for (const auto& child : object.children()) {
    // A clipping parent's children that lie wholly outside it (the rows of a long list scrolled
    // away) are skipped with everything under them, so a frame costs only what shows.
    if (clips && outside(child->transform(), *childClip)) {
      continue;
    }
    // Repeats the first test of visit(), so an inactive or destroyed child does not leave an empty
    // group behind.
    const bool grouped = grouping != nullptr && !child->isDestroyed() && child->activeSelf();
    if (grouped) layers[layer].items.push_back(DrawOrder::Item{grouping, DrawOrder::Call::BeginGroup, childClip, child.get()});
    visit(*child, layers, layer, insideCanvas, childClip);
    if (grouped) layers[layer].items.push_back(DrawOrder::Item{grouping, DrawOrder::Call::EndGroup, childClip, child.get()});
  }
  for (const auto& c : object.components()) {
    if (c->enabled() && !c->isDestroyed()) {
      layers[layer].items.push_back(DrawOrder::Item{c.get(), DrawOrder::Call::AfterChildren, clip});
    }
  }
}

}  // namespace

std::vector<DrawOrder::Item> DrawOrder::items(const std::vector<const Scene*>& scenes) {
  // Layer 0 takes whatever is outside a canvas. INT_MIN with a stable sort keeps it first even if
  // a canvas uses the same order.
  std::vector<Layer> layers{Layer{INT_MIN, {}}};
  for (const Scene* scene : scenes) {
    for (const auto& root : scene->roots()) {
      visit(*root, layers, 0, false, std::nullopt);
    }
  }
  // Stability keeps equal orders as visited: layers 5, 0, 5 become 0, first 5, second 5.
  std::stable_sort(layers.begin(), layers.end(), [](const Layer& a, const Layer& b) { return a.order < b.order; });
  std::vector<Item> result;
  for (const Layer& layer : layers) {
    result.insert(result.end(), layer.items.begin(), layer.items.end());
  }
  return result;
}

std::vector<Component*> DrawOrder::of(const std::vector<const Scene*>& scenes) {
  std::vector<Component*> result;
  for (const Item& item : items(scenes)) {
    if (item.call == Call::Draw) {
      result.push_back(item.component);
    }
  }
  return result;
}

void DrawOrder::drawAll(const std::vector<const Scene*>& scenes, Renderer& renderer) {
  const auto all = items(scenes);
  for (const Item& item : all) {
    switch (item.call) {
      case Call::Draw:
        item.component->draw(renderer);
        break;
      case Call::AfterChildren:
        item.component->drawAfterChildren(renderer);
        break;
      case Call::BeginGroup: {
        const Rect r = item.group->transform().worldRect();
        renderer.beginGroup(Vec2{r.x, r.y});
        break;
      }
      case Call::EndGroup:
        renderer.endGroup();
        break;
    }
  }
  // Overlays need a second pass to land above every normal call. Filtering on Draw gives each
  // component one overlay call, although it may occur in several items.
  for (const Item& item : all) {
    if (item.call == Call::Draw) {
      item.component->drawOverlay(renderer);
    }
  }
}

Component* DrawOrder::hit(const std::vector<const Scene*>& scenes, Vec2 point) {
  const auto all = items(scenes);
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    // Only Draw items stand for a component's own place in the order. The clip test keeps the
    // scrolled-away part of a partly visible row from being hit.
    if (it->call != Call::Draw || (it->clip && !it->clip->contains(point))) {
      continue;
    }
    Component* c = it->component;
    if (c->isRaycastTarget() && c->hitTest(point)) {
      return c;
    }
  }
  return nullptr;
}

Component* DrawOrder::pointerHandlerFor(Component* target) {
  for (GameObject* object = target ? &target->gameObject() : nullptr; object; object = object->parent()) {
    for (const auto& c : object->components()) {
      // A disabled handler is passed over, and the search goes on through the remaining components
      // and then the parents.
      if (c->handlesPointer() && c->isActiveAndEnabled()) {
        return c.get();
      }
    }
  }
  return nullptr;
}

}  // namespace peelora
