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

  // A press and a release at one place, one frame each.
  void pressAt(Vec2 place) {
    InputState down;
    down.pointerHeld = true;
    down.pointerWentDown = true;
    down.anyKeyDown = true;
    down.pointerPosition = place;
    down.pointerScreenPosition = place;
    step(1, down);
    InputState up;
    up.pointerWentUp = true;
    up.pointerPosition = place;
    up.pointerScreenPosition = place;
    step(1, up);
  }
  void press(const Button& button) { pressAt(button.transform().worldRect().centre()); }

  // The pointer goes down at `from`, moves to `to` in `frames` steps, and is lifted there.
  void dragAcross(Vec2 from, Vec2 to, int frames) {
    InputState held;
    held.pointerHeld = true;
    held.pointerWentDown = true;
    held.anyKeyDown = true;
    held.pointerPosition = from;
    held.pointerScreenPosition = from;
    step(1, held);
    held.pointerWentDown = false;
    held.anyKeyDown = false;
    for (int i = 1; i <= frames; ++i) {
      const float t = static_cast<float>(i) / static_cast<float>(frames);
      held.pointerPosition = {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t};
      held.pointerScreenPosition = held.pointerPosition;
      step(1, held);
    }
    InputState up;
    up.pointerWentUp = true;
    up.pointerPosition = to;
    up.pointerScreenPosition = to;
    step(1, up);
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
