/*
 * Tests the queue that carries work from other threads to the thread that drains it. Producers
 * only enqueue; the actions run inside drain, on the caller's thread, either called directly or
 * once per frame through the engine step.
 */
#include <stdexcept>
#include <thread>
#include <vector>

#include "EngineFixture.hpp"
#include "engine/Dispatcher.hpp"

namespace peelora::test {
namespace {

using DispatcherQueue = EngineFixture;

TEST_F(DispatcherQueue, KeepsEachProducersOrderAcrossManyThreads) {
  constexpr int THREADS = 8;
  constexpr int PER_THREAD = 2000;
  std::vector<std::vector<int>> seen(THREADS);
  std::vector<std::thread> producers;
  for (int t = 0; t < THREADS; ++t) {
    producers.emplace_back([t, &seen] {
      for (int i = 0; i < PER_THREAD; ++i) {
        // Captures t and i by value because the action runs after the loop has moved on. The lists
        // need no lock: only this test's thread drains, so it alone touches them.
        Dispatcher::instance().enqueue([t, i, &seen] { seen[t].push_back(i); });
      }
    });
  }
  // Drain while the producers are still queueing, as the frame loop would.
  while (true) {
    Dispatcher::instance().drain();
    size_t total = 0;
    for (const auto& s : seen) {
      total += s.size();
    }
    if (total == THREADS * PER_THREAD) {
      break;
    }
    std::this_thread::yield();
  }
  // Joining is required before the vector goes away, as destroying a joinable std::thread ends the
  // program.
  for (auto& p : producers) {
    p.join();
  }
  for (int t = 0; t < THREADS; ++t) {
    ASSERT_EQ(seen[t].size(), static_cast<size_t>(PER_THREAD));
    for (int i = 0; i < PER_THREAD; ++i) {
      ASSERT_EQ(seen[t][i], i) << "thread " << t;
    }
  }
}

TEST_F(DispatcherQueue, RunsInQueueOrderOnTheDrainingThreadOnly) {
  std::vector<int> order;
  std::thread::id ranOn;
  Dispatcher::instance().enqueue([&] { order.push_back(1); });
  Dispatcher::instance().enqueue([&] {
    order.push_back(2);
    ranOn = std::this_thread::get_id();
    // Queued during a drain, so it is left for the next one. An action that requeues itself
    // therefore cannot keep a drain from finishing.
    Dispatcher::instance().enqueue([&] { order.push_back(4); });
  });
  Dispatcher::instance().enqueue([&] { order.push_back(3); });
  EXPECT_TRUE(order.empty());
  Dispatcher::instance().drain();
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3})) << "work queued while draining waits";
  EXPECT_EQ(ranOn, std::this_thread::get_id());
  step();
  EXPECT_EQ(order.back(), 4) << "the frame loop drains once per frame";
}

TEST_F(DispatcherQueue, AFailingActionIsLoggedAndTheRestStillRun) {
  bool ranAfter = false;
  Dispatcher::instance().enqueue([] { throw std::runtime_error("bad action"); });
  Dispatcher::instance().enqueue([&] { ranAfter = true; });
  Dispatcher::instance().drain();
  EXPECT_TRUE(ranAfter);
  EXPECT_TRUE(Log::contains("Dispatcher action failed: bad action"));
}

}  // namespace
}  // namespace peelora::test
