#pragma once

#include <concepts>
#include "engine/Coroutine.hpp"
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
struct WaitRealSeconds {
  float seconds;
};
struct WaitEndOfFrame {};
struct WaitNextFrame {};
// Only a ticket: the condition waits in a side table until the routine's co_await takes it.
// Everything a routine co_awaits is trivially destructible on purpose: g++ 12 destroys a
// temporary operand of co_await twice when its destructor does anything.
struct WaitUntil {
  uint64_t ticket;
};

static_assert(std::is_trivially_destructible_v<WaitSeconds> && std::is_trivially_destructible_v<WaitRealSeconds> && std::is_trivially_destructible_v<WaitUntil>);

// co_await seconds(1.0f): resumes in the first frame whose game time is at least 1 s later.
inline WaitSeconds seconds(float s) { return WaitSeconds{s}; }
// co_await realSeconds(15.0f): the same on the real clock (Time::realTime), for a wait on the
// outside world such as a time-out guarding a download.
inline WaitRealSeconds realSeconds(float s) { return WaitRealSeconds{s}; }
// co_await endOfFrame(): resumes after this frame's drawing (before a screenshot).
inline WaitEndOfFrame endOfFrame() { return {}; }
// co_await nextFrame(): resumes in the next frame's routine step.
inline WaitNextFrame nextFrame() { return {}; }
WaitUntil untilCondition(std::function<bool()> condition);

// co_await until(pred): pred is checked once a frame, in the routine step; resumes when it is true.
// A lambda written inside the co_await may capture only trivially destructible things (`this`,
// pointers, numbers): g++ 12 destroys such a temporary twice. With owning captures (a shared_ptr,
// a Ref, a string), name the lambda first: `auto ready = [flag] { return *flag; }; co_await until(ready);`
template <class F>
WaitUntil until(F&& condition) {
  static_assert(std::is_lvalue_reference_v<F> || std::is_trivially_destructible_v<std::decay_t<F>>,
                "a temporary predicate with owning captures inside co_await is destroyed twice by g++ 12; "
                "name it first");
  return untilCondition(std::function<bool()>(std::forward<F>(condition)));
}

// Anything with isDone() (a download, say) can be awaited by name (an lvalue, or a shared_ptr to
// it held in a variable); it is polled once a frame. isDone() must be safe to call on the main
// thread while a worker completes the operation.
template <class T>
concept Pollable = requires(const T& t) {
  { t.isDone() } -> std::convertible_to<bool>;
};

// A resumable routine: a C++20 coroutine returning Routine. The Routine object owns the coroutine
// frame; destroying it cancels the routine and nothing resumes it later. A routine is run by an
// owner (a component's RoutineList, or the Dispatcher) that resumes it when its wait is over.
// A routine may also co_await another Routine, which then runs as its child.
// Coroutines must not be capturing lambdas nor take reference parameters (they would dangle).
// With g++ 12, never co_await a temporary object that has a destructor of its own (a struct
// holding a string or a shared_ptr): it is destroyed twice. The waits above are safe; a Routine
// temporary is safe (it is moved from); downloads are awaited by name.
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
  enum class Wait { Start, Seconds, RealSeconds, NextFrame, EndOfFrame, Until, Child };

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

  // Operands are taken by reference: g++ 12 destroys by-value operands of await_transform twice.
  Suspend await_transform(const WaitSeconds& w);
  Suspend await_transform(const WaitRealSeconds& w);
  Suspend await_transform(const WaitEndOfFrame& w);
  Suspend await_transform(const WaitNextFrame& w);
  Suspend await_transform(const WaitUntil& w);
  Suspend await_transform(Routine&& child);

  template <class T>
    requires Pollable<std::remove_cvref_t<T>>
  Suspend await_transform(T&& awaited) {
    const auto* target = &awaited;
    return setCondition([target] { return static_cast<bool>(target->isDone()); });
  }

  Suspend setCondition(std::function<bool()> condition);

  template <Pollable T>
  Suspend await_transform(const std::shared_ptr<T>& awaited) {
    return setCondition([awaited] { return awaited && static_cast<bool>(awaited->isDone()); });
  }
};

}  // namespace peelora
