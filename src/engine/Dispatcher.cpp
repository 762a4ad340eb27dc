/*
 * Carries work from other threads to the one that calls drain(). The mutex guards queue_ alone;
 * routines_ is used without it, so drain(), advanceRoutines() and clear() belong on the main
 * thread.
 */
#include "engine/Dispatcher.hpp"

#include <exception>
#include <string>

#include "engine/Log.hpp"

namespace peelora {

Dispatcher& Dispatcher::instance() {
  static Dispatcher dispatcher;
  return dispatcher;
}

void Dispatcher::enqueue(std::function<void()> action) {
  if (!action) {
    return;
  }
  std::lock_guard lock(mutex_);
  queue_.emplace_back(std::move(action));
}

void Dispatcher::enqueue(Routine routine) {
  std::lock_guard lock(mutex_);
  queue_.emplace_back(std::move(routine));
}

void Dispatcher::drain() {
  std::deque<Work> work;
  {
    std::lock_guard lock(mutex_);
    // Taking the whole queue in one swap frees the mutex before any action runs. An action may
    // therefore call enqueue() without deadlocking.
    work.swap(queue_);
  }
  for (Work& item : work) {
    if (auto* action = std::get_if<std::function<void()>>(&item)) {
      try {
        (*action)();
      } catch (const std::exception& e) {
        Log::error(std::string("Dispatcher action failed: ") + e.what());
      } catch (...) {
        Log::error("Dispatcher action failed: unknown exception");
      }
    } else {
      routines_.start(std::move(std::get<Routine>(item)));
    }
  }
}

void Dispatcher::advanceRoutines(RoutinePhase phase) { routines_.advance(phase); }

size_t Dispatcher::queued() const {
  std::lock_guard lock(mutex_);
  return queue_.size();
}

size_t Dispatcher::runningRoutines() const { return routines_.size(); }

void Dispatcher::clear() {
  // Declared outside the locked block so that dropped work is destroyed after the mutex is
  // released, as destructors of captured objects may run code of their own.
  std::deque<Work> dropped;
  {
    std::lock_guard lock(mutex_);
    dropped.swap(queue_);
  }
  routines_.stopAll();
}

}  // namespace peelora
