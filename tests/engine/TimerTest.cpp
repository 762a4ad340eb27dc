/*
 * Checks in which frame a component's timers fire, at 60 frames a second. Each test starts a timer
 * on a fresh object, steps the engine, then compares logged frame numbers or a call count. The
 * timers belong to the component, so hiding, destroying and cancelling are covered too.
 */
#include <vector>

#include "EngineFixture.hpp"
#include "engine/GameObject.hpp"
#include "engine/Scene.hpp"
#include "engine/SceneManager.hpp"
#include "engine/Time.hpp"

namespace peelora::test {
namespace {

class Ticker : public Component {};

class Timers : public EngineFixture {
 protected:
  Ticker& ticker() { return SceneManager::activeScene().createObject("t").addComponent<Ticker>(); }
  std::vector<uint64_t> firedAt;
};

TEST_F(Timers, RepeatingFiresAfterTheDelayThenEveryPeriod) {
  ticker().invokeRepeating([this] { firedAt.push_back(Time::frameCount()); }, 0.5f, 1.0f);
  // 0.5 s is frame 30 and each period adds 60; the fourth call would come at frame 210.
  step(200);
  EXPECT_EQ(firedAt, (std::vector<uint64_t>{30, 90, 150}));
}

TEST_F(Timers, ZeroDelayFiresInTheNextFrame) {
  ticker().invokeRepeating([this] { firedAt.push_back(Time::frameCount()); }, 0.0f, 10.0f);
  step(2);
  EXPECT_EQ(firedAt, (std::vector<uint64_t>{1}));
}

TEST_F(Timers, ALongFrameFiresOnceAndKeepsTheSchedule) {
  ticker().invokeRepeating([this] { firedAt.push_back(Time::frameCount()); }, 1.0f, 1.0f);
  Engine::step(3.5f);  // frame 1 reaches 3.5 s: one call, not three
  step(60);            // 4.5 s: the next is due at 4 s, reached at frame 31 (3.5 + 30/60)
  EXPECT_EQ(firedAt, (std::vector<uint64_t>{1, 31}));
}

TEST_F(Timers, RunWhileHiddenAndStopWithTheirOwnerOrCancel) {
  Ticker& t = ticker();
  int calls = 0;
  const TimerId id = t.invokeRepeating([&] { ++calls; }, 0.0f, 0.1f);
  t.gameObject().setActive(false);
  step(60);
  EXPECT_GE(calls, 9) << "a hidden owner is still alive";
  t.cancelInvoke(id);
  const int afterCancel = calls;
  step(30);
  EXPECT_EQ(calls, afterCancel);

  Ticker& other = ticker();
  other.invokeRepeating([&] { ++calls; }, 0.0f, 0.1f);
  // Destroyed before any frame has run, so not even the zero-delay first call may happen.
  other.gameObject().destroy();
  step(30);
  EXPECT_EQ(calls, afterCancel);
}

TEST_F(Timers, OneShotFiresOnce) {
  ticker().invoke([this] { firedAt.push_back(Time::frameCount()); }, 0.25f);
  step(100);
  EXPECT_EQ(firedAt, (std::vector<uint64_t>{15}));
}

TEST_F(Timers, ATimerMayCancelItselfFromItsAction) {
  Ticker& t = ticker();
  int calls = 0;
  // Declared before the lambda that captures it by reference; the first call comes a frame later,
  // when the id is already assigned.
  TimerId id = 0;
  id = t.invokeRepeating([&] { ++calls; t.cancelInvoke(id); }, 0.0f, 0.1f);
  step(60);
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace peelora::test
