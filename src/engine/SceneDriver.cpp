/*
 * Steps the engine by hand with made-up input, in frames of one fixed length. Each action takes a
 * fresh InputState from base(), sets its events on it and hands it to run, so an event lasts one
 * frame. Pointer position, held state and screen size are members and carry over from call to
 * call.
 */
#include "engine/SceneDriver.hpp"

#include <cmath>

#include "engine/Component.hpp"
#include "engine/Engine.hpp"
#include "engine/GameObject.hpp"
#include "engine/SceneManager.hpp"

namespace peelora {

// Zero or a negative length falls back to 1/60 s, which also keeps the division in seconds()
// valid.
SceneDriver::SceneDriver(float frameSeconds, Renderer* renderer)
    : dt_(frameSeconds > 0.0f ? frameSeconds : 1.0f / 60.0f), renderer_(renderer) {}

void SceneDriver::setScreenSize(Vec2 windowPixels) { screen_ = windowPixels; }

InputState SceneDriver::base() const {
  InputState input;
  input.screenSize = screen_;
  input.pointerHeld = held_;
  input.pointerPosition = pointer_;
  // Derived anew for each frame, so the window position follows a changed screen size.
  input.pointerScreenPosition = Letterbox(screen_).designToWindow(pointer_);
  return input;
}

void SceneDriver::run(const InputState& input) { Engine::step(dt_, input, renderer_); }

void SceneDriver::frame(int count) {
  for (int i = 0; i < count; ++i) {
    run(base());
  }
}

void SceneDriver::seconds(float s) {
  // Rounds up to whole frames: at 0.25 s a frame, 0.6 s gives 2.4 and runs 3. The small
  // subtraction keeps a quotient just above 60 from running 61; zero or less runs none.
  frame(static_cast<int>(std::ceil(s / dt_ - 1e-4f)));
}

void SceneDriver::loadScene(const std::string& name) {
  SceneManager::loadScene(name);
  frame();
}

void SceneDriver::press(Vec2 design) {
  pointer_ = design;
  // Stays set until release(), so dragTo frames in between report a held pointer.
  held_ = true;
  InputState input = base();
  input.pointerWentDown = true;
  input.anyKeyDown = true;
  run(input);
}

void SceneDriver::dragTo(Vec2 design) {
  pointer_ = design;
  frame();
}

void SceneDriver::release() {
  // Cleared before base(), so the frame that reports the release no longer counts as held.
  held_ = false;
  InputState input = base();
  input.pointerWentUp = true;
  run(input);
}

void SceneDriver::tapAt(Vec2 design) {
  press(design);
  release();
}

void SceneDriver::tap(const GameObject& object) { tapAt(object.transform().worldRect().centre()); }

void SceneDriver::tap(const Component& component) { tap(component.gameObject()); }

void SceneDriver::keyFrame(const std::function<void(InputState&)>& set) {
  InputState input = base();
  input.anyKeyDown = true;
  set(input);
  // set has run by now, so it can override the defaults, anyKeyDown included.
  run(input);
}

void SceneDriver::pressBack() {
  keyFrame([](InputState& i) { i.backKeyDown = true; });
}

void SceneDriver::pressAnyKey() {
  keyFrame([](InputState&) {});
}

void SceneDriver::type(const std::string& utf8) {
  keyFrame([&](InputState& i) { i.typedText = utf8; });
}

void SceneDriver::paste(const std::string& utf8) {
  keyFrame([&](InputState& i) { i.pastedText = utf8; });
}

void SceneDriver::backspace(int count) {
  keyFrame([&](InputState& i) { i.backspaces = count; });
}

void SceneDriver::submit() {
  keyFrame([](InputState& i) { i.submit = true; });
}

void SceneDriver::scroll(float designPixels) {
  InputState input = base();
  input.scroll = designPixels;
  run(input);
}

}  // namespace peelora
