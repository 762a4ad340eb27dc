/*
 * Lays out a card in two passes over its items: the first adds up the height, the second places
 * each item. Updates compare which items are shown with the last layout and repeat it only on a
 * difference, so a mere change of an item's size needs a call to layout().
 */
#include "menus/CardColumn.hpp"

#include "engine/Transform.hpp"

namespace peelora {

void CardColumn::update(float /*dt*/) {
  std::vector<bool> shown;
  shown.reserve(items.size());
  for (const Item& item : items) shown.push_back(item.object && item.object->activeSelf());
  if (shown != shown_) layout();
}

void CardColumn::layout() {
  shown_.clear();
  float height = paddingTop + paddingBottom;
  bool first = true;
  for (const Item& item : items) {
    const bool shown = item.object && item.object->activeSelf();
    shown_.push_back(shown);
    if (!shown) continue;
    // The first shown item's gap is left out. Items of 100 and 80 with gaps of 20 and the default
    // paddings make 90 + 100 + 20 + 80 = 290.
    height += item.object->transform().size().y + (first ? 0.0f : item.gapAbove);
    first = false;
  }
  GameObject* cardObject = card.get();
  if (!cardObject) return;
  Transform& cardTransform = cardObject->transform();
  const Vec3 centre = cardTransform.localPosition();
  cardTransform.setSize({cardTransform.size().x, height});
  if (GameObject* shadowObject = shadow.get()) {
    shadowObject->transform().setSize({shadowObject->transform().size().x, height});
    shadowObject->transform().setLocalPosition({shadowObject->transform().localPosition().x, centre.y + shadowDrop, 0});
  }
  // Items are the card's children: their positions are from its centre.
  float top = -height / 2 + paddingTop;
  first = true;
  for (const Item& item : items) {
    GameObject* object = item.object.get();
    if (!object || !object->activeSelf()) continue;
    if (!first) top += item.gapAbove;
    first = false;
    Transform& transform = object->transform();
    const float itemHeight = transform.size().y;
    transform.setLocalPosition({transform.localPosition().x, top + itemHeight / 2, transform.localPosition().z});
    top += itemHeight;
  }
}

}  // namespace peelora
