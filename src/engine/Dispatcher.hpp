#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <variant>

#include "engine/Routine.hpp"
#include "engine/RoutineList.hpp"

namespace peelora {

// The main-thread dispatcher: any thread queues actions and routines; the frame loop (or a test)
// runs them on the main thread with drain(), in the order queued. A queued routine starts when it
// is drained and is then owned by the dispatcher, so it outlives scene changes: it must check its
// Ref handles after every wait. An action that throws is logged and the rest still run.
class Dispatcher {
 public:
  static Dispatcher& instance();

  void enqueue(std::function<void()> action);
  void enqueue(Routine routine);

  // Runs what was queued before the call; work queued while draining waits for the next drain.
  void drain();
  // Resumes the dispatcher's routines whose wait is over (frame loop).
  void advanceRoutines(RoutinePhase phase);

  size_t queued() const;
  size_t runningRoutines() const;
  // Drops everything queued and stops every routine (tests, shutdown).
  void clear();

 private:
  Dispatcher() = default;

  using Work = std::variant<std::function<void()>, Routine>;

  mutable std::mutex mutex_;
  std::deque<Work> queue_;
  RoutineList routines_;
};

}  // namespace peelora
