/*
 * Checks the easing curves on their own, then tweens of scale, position, rotation and plain values
 * on scene objects. A tween starts with its setup call and moves on as step() runs frames of 1/60
 * s. Its first frame counts as 0 s, so a time of n/60 s is reached after n + 1 frames; the step
 * counts below depend on that.
 */
#include <cmath>
#include <vector>

#include "EngineFixture.hpp"
#include "engine/Easing.hpp"
#include "engine/GameObject.hpp"
#include "engine/Scene.hpp"
#include "engine/SceneManager.hpp"
#include "engine/Tweens.hpp"

namespace peelora::test {
namespace {

class Tweening : public EngineFixture {
 protected:
  GameObject& object() { return SceneManager::activeScene().createObject("o"); }
};

TEST(Easing, EveryCurveStartsAtZeroAndEndsAtOne) {
  // Walks the enum's underlying values, so a curve declared outside Linear to InOutBounce is not
  // covered.
  for (int e = static_cast<int>(Ease::Linear); e <= static_cast<int>(Ease::InOutBounce); ++e) {
    const Ease ease = static_cast<Ease>(e);
    EXPECT_FLOAT_EQ(Easing::apply(ease, 0.0f), 0.0f) << e;
    EXPECT_FLOAT_EQ(Easing::apply(ease, 1.0f), 1.0f) << e;
    EXPECT_FLOAT_EQ(Easing::apply(ease, -3.0f), 0.0f) << e;
    EXPECT_FLOAT_EQ(Easing::apply(ease, 7.0f), 1.0f) << e;
  }
}

TEST(Easing, KnownMidpoints) {
  struct Row {
    Ease ease;
    float t;
    float expected;
  };
  const Row rows[] = {
      {Ease::Linear, 0.25f, 0.25f},
      {Ease::InOutSine, 0.5f, 0.5f},
      {Ease::InOutSine, 0.25f, (1.0f - std::cos(3.14159265f * 0.25f)) / 2.0f},
      {Ease::OutExpo, 0.5f, 1.0f - std::pow(2.0f, -5.0f)},
      {Ease::InQuad, 0.5f, 0.25f},
      {Ease::OutQuad, 0.5f, 0.75f},
      {Ease::OutBounce, 0.5f, 0.765625f},
  };
  for (const Row& r : rows) {
    EXPECT_NEAR(Easing::apply(r.ease, r.t), r.expected, 1e-5f) << static_cast<int>(r.ease) << " at " << r.t;
  }
  EXPECT_EQ(Easing::DEFAULT, Ease::OutExpo);
}

TEST_F(Tweening, ScaleFromJumpsAtOnceAndReturnsWithTheEase) {
  GameObject& o = object();
  Tweens::scaleFrom(o, {1.2f, 1.2f, 1.0f}, 0.5f).setEase(Ease::Linear);
  EXPECT_EQ(o.transform().localScale(), (Vec3{1.2f, 1.2f, 1.0f}));
  step();  // the tween's first frame is at 0 s
  EXPECT_FLOAT_EQ(o.transform().localScale().x, 1.2f);
  step(15);  // 0.25 s
  // Half of the 0.5 s has passed: 1.2 + (1.0 - 1.2) * 0.5 = 1.1.
  EXPECT_NEAR(o.transform().localScale().x, 1.1f, 1e-4f);
  step(15);
  EXPECT_EQ(o.transform().localScale(), Vec3::one());
  EXPECT_FALSE(Tweens::isTweening(o));
}

TEST_F(Tweening, ScaleToWaitsForItsDelayAndStartsFromTheScaleThen) {
  GameObject& o = object();
  Tweens::scale(o, {2, 2, 1}, 1.0f).setDelay(0.5f).setEase(Ease::InOutSine);
  step(16);  // 0.25 s into the delay
  // Changed during the delay: the tween has to read its start when the delay ends, so it runs from
  // 1.5 and not from 1.
  o.transform().setLocalScale({1.5f, 1.5f, 1.0f});
  step(30);  // 0.5 s + 0.25 s
  const float expected = 1.5f + 0.5f * Easing::apply(Ease::InOutSine, 0.25f);
  EXPECT_NEAR(o.transform().localScale().x, expected, 1e-4f);
  step(45);
  EXPECT_FLOAT_EQ(o.transform().localScale().x, 2.0f);
}

TEST_F(Tweening, MoveToReachesTheWorldPosition) {
  GameObject& parent = object();
  parent.transform().setLocalPosition({100, 100, 0});
  GameObject& o = SceneManager::activeScene().createObject("child", &parent);
  Tweens::move(o, {500, 900, 0}, 0.5f);
  step(40);
  // The parent stands at (100, 100), so a tween writing local coordinates would end at world (600,
  // 1000).
  EXPECT_EQ(o.transform().position(), (Vec3{500, 900, 0}));
}

TEST_F(Tweening, ValueTweenCallsUpdateEachFrameEndingWithTheTargetThenCompletes) {
  GameObject& o = object();
  std::vector<float> values;
  int completions = 0;
  Tweens::value(o, 10.0f, 0.0f, 0.1f)
      .setDelay(0.05f)
      .setOnUpdate([&](float v) { values.push_back(v); })
      .setOnComplete([&] { ++completions; });
  step(3);
  EXPECT_TRUE(values.empty()) << "frames at 0, 1/60 and 2/60 s are inside the delay";
  // The fourth frame is at 3/60 s, the end of the delay, and delivers the start value.
  step();
  ASSERT_EQ(values.size(), 1u);
  EXPECT_NEAR(values.front(), 10.0f, 1e-3f);
  step(20);
  ASSERT_EQ(values.size(), 7u) << "0.05 s to 0.15 s is six frame steps, both ends included";
  EXPECT_FLOAT_EQ(values.back(), 0.0f);
  for (size_t i = 1; i < values.size(); ++i) {
    EXPECT_LE(values[i], values[i - 1]);
  }
  EXPECT_EQ(completions, 1);
}

TEST_F(Tweening, RotationShakeDiesAwayToTheOriginalRotation) {
  GameObject& o = object();
  o.transform().setLocalEulerAngles({0, 0, 10});
  Tweens::rotationShake(o, {1, 1, 3}, 0.6f);
  float largest = 0.0f;
  for (int i = 0; i < 30; ++i) {
    step();
    largest = std::max(largest, std::fabs(o.transform().localEulerAngles().z - 10.0f));
    EXPECT_LE(std::fabs(o.transform().localEulerAngles().x), 1.0f);
  }
  // Above 1 shows that z swings by its own strength of 3 and not by the 1 given for x and y.
  EXPECT_GT(largest, 1.0f);
  EXPECT_LE(largest, 3.0f);
  // Frame 37 is at 0.6 s, so 40 frames run past the end.
  step(10);
  EXPECT_EQ(o.transform().localEulerAngles(), (Vec3{0, 0, 10}));
}

TEST_F(Tweening, TweensDieWithTheirObjectWithoutCallbacks) {
  GameObject& o = object();
  int completions = 0;
  Tweens::value(o, 0.0f, 1.0f, 0.5f).setOnComplete([&] { ++completions; });
  step(5);
  // Destroyed at about 0.07 s of 0.5 s; a tween that survived would complete within the next 60
  // frames.
  o.destroy();
  step(60);
  EXPECT_EQ(completions, 0);
  EXPECT_EQ(Tweens::count(), 0u);
}

}  // namespace
}  // namespace peelora::test
