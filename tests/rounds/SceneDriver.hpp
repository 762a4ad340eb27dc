#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/Button.hpp"
#include "engine/Dispatcher.hpp"
#include "engine/Engine.hpp"
#include "engine/GameObject.hpp"
#include "engine/Input.hpp"
#include "engine/Log.hpp"
#include "engine/Scene.hpp"
#include "engine/SceneManager.hpp"
#include "engine/Transform.hpp"

namespace peelora::test {

// Drives the headless engine as a player would, on a fixed 60 fps test clock: frames, pointer
// presses and drags at design-pixel places, the back key. Never sleeps for game time.
class SceneDriver : public ::testing::Test {
 protected:
  static constexpr float DT = 1.0f / 60.0f;

  void SetUp() override {
    Engine::reset();
    Log::setStderr(false);
    Log::capture();
  }
  void TearDown() override {
    Engine::reset();
    Dispatcher::instance().clear();
  }

  void step(int frames = 1, const InputState& input = {}) {
    for (int i = 0; i < frames; ++i) Engine::step(DT, input);
  }
  void stepSeconds(float seconds) { step(static_cast<int>(seconds / DT + 0.5f)); }

  // One frame of pointer input at a place.
  void pointerFrame(Vec2 place, bool held, bool wentDown, bool wentUp) {
    InputState input;
    input.pointerHeld = held;
    input.pointerWentDown = wentDown;
    input.anyKeyDown = wentDown;
    input.pointerWentUp = wentUp;
    input.pointerPosition = place;
    input.pointerScreenPosition = place;
    step(1, input);
  }

  // A press and a release at one place, one frame each.
  void pressAt(Vec2 place) {
    pointerFrame(place, true, true, false);
    pointerFrame(place, false, false, true);
  }
  void press(const Button& button) { pressAt(button.transform().worldRect().centre()); }

  // The pointer goes down at `from`, moves to `to` in `frames` steps, and is lifted there.
  void dragAcross(Vec2 from, Vec2 to, int frames) {
    pointerFrame(from, true, true, false);
    for (int i = 1; i <= frames; ++i) {
      const float t = static_cast<float>(i) / static_cast<float>(frames);
      pointerFrame({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t}, true, false, false);
    }
    pointerFrame(to, false, false, true);
  }

  void pressBackKey() {
    InputState back;
    back.backKeyDown = true;
    back.anyKeyDown = true;
    step(1, back);
  }

  // Loads a scene by name and runs its first frame.
  void load(const std::string& name) {
    SceneManager::loadScene(name);
    SceneManager::applyPendingLoad();
    step();
  }
};

}  // namespace peelora::test
