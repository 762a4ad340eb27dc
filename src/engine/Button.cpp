/*
 * Turns a pointer click or a direct click() into onClick, and looks up image and label afresh on
 * each call.
 */
#include "engine/Button.hpp"

#include "engine/EventSystem.hpp"
#include "engine/GameObject.hpp"
#include "engine/Text.hpp"
#include "engine/UiImage.hpp"

namespace peelora {

void Button::click() {
  if (interactable && isActiveAndEnabled()) {
    onClick.invoke();
  }
}

UiImage* Button::image() const {
  if (UiImage* target = targetGraphic.get()) {
    return target;
  }
  // Reached when targetGraphic is unset or its target was destroyed, since Ref then reads as
  // empty.
  return gameObject().getComponent<UiImage>();
}

Text* Button::label() const { return gameObject().getComponentInChildren<Text>(true); }

bool Button::isPressed() const { return EventSystem::pressed() == this; }

void Button::onPointerClick(Vec2) { click(); }

}  // namespace peelora
