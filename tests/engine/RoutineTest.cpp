/*
 * Runs coroutines on components and on the dispatcher, and checks in which frame each one resumes.
 * The routines at the top append to a shared trace, often with the frame number. A test starts
 * one, advances frames with step() and compares the trace. Sixty steps make one second. Later
 * tests end the owner in several ways and expect the routine never to resume, while a dispatcher
 * routine survives a scene change.
 */
#include <atomic>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "EngineFixture.hpp"
#include "engine/Dispatcher.hpp"
#include "engine/GameObject.hpp"
#include "engine/Ref.hpp"
#include "engine/Routine.hpp"
#include "engine/Scene.hpp"
#include "engine/SceneManager.hpp"
#include "engine/Time.hpp"

namespace peelora::test {
namespace {

using Trace = std::shared_ptr<std::vector<std::string>>;

// Parameters are taken by value because a coroutine copies them into its own frame. A reference
// could dangle after the first wait, once the caller has returned.
Routine waitsSeconds(Trace trace, float s) {
  trace->push_back("begin");
  co_await seconds(s);
  trace->push_back("after " + std::to_string(Time::frameCount()));
}

Routine waitsEndOfFrame(Trace trace) {
  co_await endOfFrame();
  trace->push_back("end of frame " + std::to_string(Time::frameCount()));
  co_await nextFrame();
  trace->push_back("next frame " + std::to_string(Time::frameCount()));
}

Routine waitsUntil(Trace trace, std::shared_ptr<bool> flag) {
  // Passes until() a named predicate, whereas the next routine passes a temporary. The two forms
  // bind differently, so both are covered.
  auto raised = [flag] { return *flag; };
  co_await until(raised);
  trace->push_back("released " + std::to_string(Time::frameCount()));
}

Routine waitsUntilInline(Trace trace, const bool* flag) {
  // The temporary predicate lives until the whole co_await expression ends, so it stays valid
  // across the suspension.
  co_await until([flag] { return *flag; });
  trace->push_back("inline released " + std::to_string(Time::frameCount()));
}

// Stands for work finished on another thread. The flag is atomic because the worker writes it
// while the frame loop may read it through isDone().
struct FakeDownload {
  std::atomic<bool> finished{false};
  bool isDone() const { return finished.load(); }
};

Routine waitsForDownload(Trace trace, std::shared_ptr<FakeDownload> download) {
  co_await download;
  trace->push_back("downloaded " + std::to_string(Time::frameCount()));
}

Routine child(Trace trace) {
  trace->push_back("child begin");
  co_await seconds(0.5f);
  trace->push_back("child end");
}

Routine parent(Trace trace) {
  // Awaiting a routine starts it within the same call, so "child begin" is traced before the first
  // frame.
  co_await child(trace);
  trace->push_back("parent resumes");
}

Routine throws(Trace trace) {
  // Waiting first makes the exception escape during a frame and not inside startRoutine().
  co_await nextFrame();
  trace->push_back("about to throw");
  throw std::runtime_error("boom");
}

class Host : public Component {};

class Routines : public EngineFixture {
 protected:
  // Makes a new object on each call, so a test that needs the same owner again must keep the
  // returned reference.
  Host& host() {
    GameObject& o = SceneManager::activeScene().createObject("host");
    return o.addComponent<Host>();
  }
  Trace trace = std::make_shared<std::vector<std::string>>();
};

TEST_F(Routines, StartRunsAtOnceUpToTheFirstWait) {
  host().startRoutine(waitsSeconds(trace, 1.0f));
  EXPECT_EQ(*trace, std::vector<std::string>{"begin"});
}

TEST_F(Routines, SecondsResumeInTheFirstFrameThatReachesTheTime) {
  host().startRoutine(waitsSeconds(trace, 1.0f));
  // After 59 frames the clock is at 59/60 of a second, so only "begin" is there. Frame 60 is the
  // first to reach one second.
  step(59);
  EXPECT_EQ(trace->size(), 1u);
  step();
  EXPECT_EQ(trace->back(), "after 60");
}

TEST_F(Routines, EndOfFrameThenNextFrame) {
  host().startRoutine(waitsEndOfFrame(trace));
  // Both waits are told apart by the frame number: the end of frame 1 still belongs to the first
  // step, and nextFrame() resumes in the second.
  step();
  EXPECT_EQ(*trace, std::vector<std::string>{"end of frame 1"});
  step();
  EXPECT_EQ(trace->back(), "next frame 2");
}

TEST_F(Routines, UntilChecksOncePerFrame) {
  auto flag = std::make_shared<bool>(false);
  host().startRoutine(waitsUntil(trace, flag));
  // Frames 1 to 5 see the flag lowered. It is raised between frames, so frame 6 is the first check
  // that can pass.
  step(5);
  EXPECT_TRUE(trace->empty());
  *flag = true;
  step();
  EXPECT_EQ(*trace, std::vector<std::string>{"released 6"});
}

TEST_F(Routines, UntilWithAnInlinePredicate) {
  // Static, because the routine holds only a raw pointer to it.
  static bool flag = false;
  host().startRoutine(waitsUntilInline(trace, &flag));
  step(2);
  flag = true;
  step();
  EXPECT_EQ(*trace, std::vector<std::string>{"inline released 3"});
}

TEST_F(Routines, AwaitsADownloadCompletedOnAnotherThread) {
  auto download = std::make_shared<FakeDownload>();
  host().startRoutine(waitsForDownload(trace, download));
  step(3);
  std::thread worker([download] { download->finished = true; });
  // Joining before the next step fixes the order: the flag is certainly set when frame 4 polls it,
  // so the result does not depend on thread timing.
  worker.join();
  step();
  EXPECT_EQ(*trace, std::vector<std::string>{"downloaded 4"});
}

TEST_F(Routines, AwaitingAChildRunsItToTheEnd) {
  host().startRoutine(parent(trace));
  EXPECT_EQ(*trace, std::vector<std::string>{"child begin"});
  // Half a second is 30 frames. The parent resumes in the frame in which its child ends, without
  // needing another step.
  step(30);
  EXPECT_EQ(*trace, (std::vector<std::string>{"child begin", "child end", "parent resumes"}));
}

TEST_F(Routines, AnExceptionEndsOnlyThatRoutineAndIsLogged) {
  Host& h = host();
  h.startRoutine(throws(trace));
  h.startRoutine(waitsSeconds(trace, 0.1f));
  step(10);
  // "begin" comes first because the second routine runs up to its wait when started, while the
  // first throws only in frame 1. The wait of 0.1 seconds is 6 frames, so the second routine ends
  // after its neighbour has failed.
  EXPECT_EQ(*trace, (std::vector<std::string>{"begin", "about to throw", "after 6"}));
  EXPECT_TRUE(Log::contains("Routine failed: boom"));
  EXPECT_EQ(h.runningRoutines(), 0u);
}

struct Cancel {
  const char* name;
  void (*cancel)(Host&);
};

void PrintTo(const Cancel& c, std::ostream* os) { *os << c.name; }

class RoutineCancellation : public Routines, public ::testing::WithParamInterface<Cancel> {};

TEST_P(RoutineCancellation, NeverResumesAfterItsOwnerIsGone) {
  Host& h = host();
  h.startRoutine(waitsSeconds(trace, 0.5f));
  // The wait needs 30 frames, so after 10 it is still pending. The 60 that follow go well past its
  // end. The host may be gone after the cancel, so it is not used again.
  step(10);
  GetParam().cancel(h);
  step(60);
  EXPECT_EQ(*trace, std::vector<std::string>{"begin"});
}

// SceneLeft takes effect at the end of the next frame, frame 11, still well before the wait would
// end.
INSTANTIATE_TEST_SUITE_P(
    Owners, RoutineCancellation,
    ::testing::Values(Cancel{"ObjectDestroyed", [](Host& h) { h.gameObject().destroy(); }},
                      Cancel{"ComponentDestroyed", [](Host& h) { h.destroy(); }},
                      Cancel{"ObjectHidden", [](Host& h) { h.gameObject().setActive(false); }},
                      Cancel{"StopAll", [](Host& h) { h.stopAllRoutines(); }},
                      Cancel{"SceneLeft",
                             [](Host&) {
                               SceneManager::registerScene("Other", [](Scene&) {});
                               SceneManager::loadScene("Other");
                             }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Routines, HiddenThenShownAgainDoesNotRestartIt) {
  Host& h = host();
  h.startRoutine(waitsSeconds(trace, 0.5f));
  // Hiding drops the routine for good and does not pause it. A count of zero alone could also mean
  // that it had finished, so the trace size shows that it never resumed.
  h.gameObject().setActive(false);
  h.gameObject().setActive(true);
  step(60);
  EXPECT_EQ(h.runningRoutines(), 0u);
  EXPECT_EQ(trace->size(), 1u);
}

TEST_F(Routines, StartingOnAnInactiveObjectIsRefusedWithAnError) {
  Host& h = host();
  h.gameObject().setActive(false);
  // A return value of 0 means refused. The empty trace shows that the body never ran: calling the
  // coroutine function only creates it, and starting it is what runs "begin".
  EXPECT_EQ(h.startRoutine(waitsSeconds(trace, 0.1f)), 0u);
  EXPECT_TRUE(trace->empty());
  EXPECT_FALSE(Log::captured().empty());
}

Routine checksItsHandle(Trace trace, Ref<GameObject> target) {
  co_await seconds(0.5f);
  trace->push_back(target ? "target alive" : "target gone");
  co_await seconds(0.5f);
  trace->push_back("still running in " + SceneManager::activeSceneName());
}

TEST_F(Routines, DispatcherRoutinesOutliveSceneChanges) {
  SceneManager::registerScene("A", [](Scene& s) { s.createObject("thing"); });
  SceneManager::registerScene("B", [](Scene&) {});
  SceneManager::loadScene("A");
  // Scene A is built at the end of this frame. Before that, find("thing") would have nothing to
  // return.
  step();
  Dispatcher::instance().enqueue(checksItsHandle(trace, Ref<GameObject>(SceneManager::find("thing"))));
  step();
  EXPECT_EQ(Dispatcher::instance().runningRoutines(), 1u);
  SceneManager::loadScene("B");
  // The two waits take about 60 frames, so 70 cover both. B replaces A at the end of the first of
  // them, long before the handle is checked, so the handle must read as empty.
  step(70);
  EXPECT_EQ(*trace, (std::vector<std::string>{"target gone", "still running in B"}));
}

}  // namespace
}  // namespace peelora::test
