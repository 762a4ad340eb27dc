#pragma once

#include <gtest/gtest.h>

#include "engine/Engine.hpp"
#include "engine/Log.hpp"

namespace peelora::test {

// Fresh engine state and a fixed 60 fps test clock.
class EngineFixture : public ::testing::Test {
 protected:
  static constexpr float DT = 1.0f / 60.0f;

  void SetUp() override {
    Engine::reset();
    Log::capture();
  }
  void TearDown() override { Engine::reset(); }

  void step(int frames = 1, const InputState& input = {}) {
    for (int i = 0; i < frames; ++i) {
      Engine::step(DT, input);
    }
  }
};

}  // namespace peelora::test
