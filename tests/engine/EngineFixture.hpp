/*
 * Gives engine tests a reset engine, a captured log and a step helper that advances frames of 1/60
 * second, along with printers for the small value types compared in assertions.
 */
#pragma once

#include <gtest/gtest.h>

#include <ostream>

#include "engine/Engine.hpp"
#include "engine/Color.hpp"
#include "engine/Log.hpp"
#include "engine/Rect.hpp"
#include "engine/Vec.hpp"

namespace peelora {

// Readable values in failure messages (found by argument-dependent lookup).
inline void PrintTo(const Vec2& v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ")"; }
inline void PrintTo(const Vec3& v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ", " << v.z << ")"; }
inline void PrintTo(const Rect& r, std::ostream* os) {
  *os << "[" << r.x << ", " << r.y << " " << r.width << " x " << r.height << "]";
}
// Converted to int because byte-sized channels would be streamed as characters.
inline void PrintTo(const Color& c, std::ostream* os) {
  *os << "rgba(" << int{c.r} << ", " << int{c.g} << ", " << int{c.b} << ", " << int{c.a} << ")";
}

}  // namespace peelora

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

  // The same input is passed to each frame, so a one-frame event should be stepped with a count of
  // 1.
  void step(int frames = 1, const InputState& input = {}) {
    for (int i = 0; i < frames; ++i) {
      Engine::step(DT, input);
    }
  }
};

}  // namespace peelora::test
