/*
 * Turns the frame's pointer state into calls on components, with the press, focus and modal
 * targets held in file-level Refs between frames. A press picks the target, later frames send it
 * drags, and the release ends the press and may add a click. Hooks run through guarded(), and they
 * may change focus, modal or activity, so that state is read again after them.
 */
#include "engine/EventSystem.hpp"

#include "engine/Component.hpp"
#include "engine/DrawOrder.hpp"
#include "engine/GameObject.hpp"
#include "engine/Guard.hpp"
#include "engine/Input.hpp"
#include "engine/Ref.hpp"

namespace peelora {

namespace {

// How far (design pixels) a press must move before a parent that scrolls takes it over.
constexpr float DRAG_THRESHOLD = 12.0f;

Ref<Component> gPressed;
Ref<Component> gFocused;
Ref<Component> gModal;
Vec2 gDownPosition{};
Vec2 gLastPosition{};
bool gClickCancelled = false;

// Starts at the parent, so the pressed object's own components are not considered; the nearest
// ancestor with an enabled taker wins.
Component* dragTakerAbove(Component& pressed) {
  for (GameObject* o = pressed.gameObject().parent(); o; o = o->parent()) {
    for (const auto& c : o->components()) {
      if (c->handlesPointer() && c->handlesDrag() && c->isActiveAndEnabled()) {
        return c.get();
      }
    }
  }
  return nullptr;
}

void drag(Component* pressed, Vec2 p) {
  // A handler that takes drags itself keeps the press. Otherwise a move of exactly 12 changes
  // nothing, while 13 hands over. The taker first gets the original down position, so its drag
  // covers the whole distance, and gClickCancelled prevents both a second handover and a click.
  if (!pressed->handlesDrag() && !gClickCancelled && (p - gDownPosition).length() > DRAG_THRESHOLD) {
    if (Component* taker = dragTakerAbove(*pressed)) {
      gClickCancelled = true;
      gPressed = Ref<Component>(taker);
      guarded("Pointer down", [&] { taker->onPointerDown(gDownPosition); });
      pressed = taker;
    }
  }
  guarded("Pointer drag", [&] { pressed->onPointerDrag(p); });
}

}  // namespace

void EventSystem::process(const std::vector<const Scene*>& scenes) {
  const Vec2 p = Input::pointerPosition();
  if (Input::pointerDown()) {
    Ref<Component> previousFocus = gFocused;
    // Cleared before onPointerDown so that the handler can claim focus there. If the same
    // component claims it again, the comparison below spares it onFocusLost.
    gFocused.reset();
    Component* handler = modal();
    if (!handler) {
      handler = DrawOrder::pointerHandlerFor(DrawOrder::hit(scenes, p));
    }
    gPressed = Ref<Component>(handler);
    gDownPosition = p;
    gLastPosition = p;
    gClickCancelled = false;
    if (handler) {
      guarded("Pointer down", [&] { handler->onPointerDown(p); });
    }
    if (Component* lost = previousFocus.get(); lost && gFocused.get() != lost) {
      guarded("Focus lost", [&] { lost->onFocusLost(); });
    }
  }
  if (Input::pointerHeld() && !Input::pointerDown()) {
    if (Component* pressed = gPressed.get(); pressed && !(p == gLastPosition)) {
      gLastPosition = p;
      drag(pressed, p);
    }
  }
  if (Input::pointerUp()) {
    Component* pressed = gPressed.get();
    // Emptied before the hooks, so pressed() is already null inside onPointerUp and
    // onPointerClick.
    gPressed.reset();
    if (pressed) {
      guarded("Pointer up", [&] { pressed->onPointerUp(p); });
      // Looked up after onPointerUp, which may have closed the modal. While the pressed component
      // is still modal, a release anywhere counts as over it.
      Component* under = modal() == pressed ? pressed : DrawOrder::pointerHandlerFor(DrawOrder::hit(scenes, p));
      if (under == pressed && !gClickCancelled && pressed->isActiveAndEnabled()) {
        guarded("Click", [&] { pressed->onPointerClick(p); });
      }
    }
  }
}

Component* EventSystem::pressed() { return gPressed.get(); }

// An inactive component is hidden from callers but its Ref stays, so focus returns if it is
// enabled again first.
Component* EventSystem::focused() {
  Component* c = gFocused.get();
  return c && c->isActiveAndEnabled() ? c : nullptr;
}

void EventSystem::setFocus(Component* component) { gFocused = Ref<Component>(component); }

void EventSystem::setModal(Component* component) { gModal = Ref<Component>(component); }

Component* EventSystem::modal() {
  Component* c = gModal.get();
  return c && c->isActiveAndEnabled() ? c : nullptr;
}

void EventSystem::reset() {
  gModal.reset();
  gPressed.reset();
  gFocused.reset();
}

}  // namespace peelora
