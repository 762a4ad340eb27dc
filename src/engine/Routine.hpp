#pragma once

#include <concepts>
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace peelora {

// The two points of a frame at which waiting routines are resumed.
enum class RoutinePhase { Update, EndOfFrame };

struct WaitSeconds {
  float seconds;
};
struct WaitEndOfFrame {};
struct WaitNextFrame {};
struct WaitUntil {
  std::function<bool()> condition;
};

// co_await seconds(1.0f): resumes in the first frame whose game time is at least 1 s later.
inline WaitSeconds seconds(float s) { return WaitSeconds{s}; }
// co_await endOfFrame(): resumes after this frame's drawing (before a screenshot).
inline WaitEndOfFrame endOfFrame() { return {}; }
// co_await nextFrame(): resumes in the next frame's routine step.
inline WaitNextFrame nextFrame() { return {}; }
// co_await until(pred): pred is checked once a frame, in the routine step; resumes when it is true.
inline WaitUntil until(std::function<bool()> condition) { return WaitUntil{std::move(condition)}; }

// Anything with isDone() (a download, say) can be awaited; it is polled once a frame. isDone() must
// be safe to call on the main thread while a worker completes the operation.
template <class T>
concept Pollable = requires(const T& t) {
  { t.isDone() } -> std::convertible_to<bool>;
};

// A resumable routine: a C++20 coroutine returning Routine. The Routine object owns the coroutine
// frame; destroying it cancels the routine and nothing resumes it later. A routine is run by an
// owner (a component's RoutineList, or the Dispatcher) that resumes it when its wait is over.
// A routine may also co_await another Routine, which then runs as its child.
// Coroutines must not be capturing lambdas nor take reference parameters (they would dangle).
class Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle handle) : handle_(handle) {}
  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();

  bool done() const { return !handle_ || handle_.done(); }
  // Resumes the routine if what it waits for has come in this phase; a new routine runs at its
  // first advance, in any phase. Returns false once the routine has finished (or failed).
  bool advance(RoutinePhase phase);

 private:
  Handle handle_;
};

struct Routine::promise_type {
  enum class Wait { Start, Seconds, NextFrame, EndOfFrame, Until, Child };

  struct Suspend {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<>) const noexcept {}
    void await_resume() const noexcept {}
  };

  Wait wait = Wait::Start;
  double wakeTime = 0.0;
  uint64_t frame = 0;
  std::function<bool()> condition;
  std::unique_ptr<Routine> child;

  Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
  std::suspend_always initial_suspend() noexcept { return {}; }
  std::suspend_always final_suspend() noexcept { return {}; }
  void return_void() {}
  // An exception that escapes a routine is logged and ends that routine only.
  void unhandled_exception();

  Suspend await_transform(WaitSeconds w);
  Suspend await_transform(WaitEndOfFrame w);
  Suspend await_transform(WaitNextFrame w);
  Suspend await_transform(WaitUntil w);
  Suspend await_transform(Routine child);

  template <class T>
    requires Pollable<std::remove_cvref_t<T>>
  Suspend await_transform(T&& awaited) {
    const auto* target = &awaited;
    return await_transform(WaitUntil{[target] { return static_cast<bool>(target->isDone()); }});
  }

  template <Pollable T>
  Suspend await_transform(std::shared_ptr<T> awaited) {
    return await_transform(WaitUntil{[awaited] { return awaited && static_cast<bool>(awaited->isDone()); }});
  }
};

}  // namespace peelora
