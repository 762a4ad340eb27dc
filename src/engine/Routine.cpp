/*
 * Runs coroutines by polling. Each co_await passes through an await_transform, which records in
 * the promise what is waited for and suspends; advance later tests that record and resumes the
 * coroutine once it is met. A child routine lives in its parent's promise and is advanced through
 * it, so an owner drives just the outermost one. Conditions travel from untilCondition to
 * await_transform through a per-thread table keyed by ticket.
 */
#include "engine/Routine.hpp"

#include <exception>
#include <string>
#include <unordered_map>

#include "engine/Log.hpp"
#include "engine/Time.hpp"

namespace peelora {

namespace {

// Frame times are sums of float steps; a wait of exactly 1 s after 60 steps of 1/60 s must count as over.
constexpr double TIME_EPSILON = 1e-6;

void logFailure(const char* what) { Log::error(std::string("Routine failed: ") + what); }

}  // namespace

Routine& Routine::operator=(Routine&& other) noexcept {
  if (this != &other) {
    if (handle_) {
      handle_.destroy();
    }
    // Emptying the source leaves one Routine owning the frame, so it is destroyed once.
    handle_ = std::exchange(other.handle_, {});
  }
  return *this;
}

Routine::~Routine() {
  if (handle_) {
    handle_.destroy();
    handle_ = {};
  }
}

bool Routine::advance(RoutinePhase phase) {
  if (done()) {
    return false;
  }
  promise_type& p = handle_.promise();
  bool ready = false;
  try {
    switch (p.wait) {
      case promise_type::Wait::Start:
        ready = true;
        break;
      case promise_type::Wait::Seconds:
        ready = phase == RoutinePhase::Update && Time::time() + TIME_EPSILON >= p.wakeTime;
        break;
      case promise_type::Wait::RealSeconds:
        ready = phase == RoutinePhase::Update && Time::realTime() + TIME_EPSILON >= p.wakeTime;
        break;
      case promise_type::Wait::NextFrame:
        // A wait begun in frame 7 is over at the first Update of frame 8; another Update within
        // frame 7 does not end it.
        ready = phase == RoutinePhase::Update && Time::frameCount() > p.frame;
        break;
      case promise_type::Wait::EndOfFrame:
        ready = phase == RoutinePhase::EndOfFrame;
        break;
      case promise_type::Wait::Until:
        // An empty condition, as left by an unknown ticket, counts as met at the next Update.
        ready = phase == RoutinePhase::Update && (!p.condition || p.condition());
        break;
      case promise_type::Wait::Child:
        if (p.child) {
          // The child gets the phase unchanged, so it can wait for the end of the frame itself.
          // When it finishes or fails here, the parent resumes in this same call.
          p.child->advance(phase);
        }
        ready = !p.child || p.child->done();
        break;
    }
  } catch (const std::exception& e) {
    logFailure(e.what());
    // A condition that throws leaves the coroutine suspended at its co_await, so the frame is
    // destroyed here. The empty handle makes done() true from now on.
    handle_.destroy();
    handle_ = {};
    return false;
  } catch (...) {
    logFailure("unknown exception in a wait condition");
    handle_.destroy();
    handle_ = {};
    return false;
  }
  if (!ready) {
    return true;
  }
  // The old wait must be cleared before resume(): the body may reach another co_await and record a
  // new one, which clearing afterwards would wipe out.
  p.condition = nullptr;
  p.child.reset();
  p.wait = promise_type::Wait::Start;
  handle_.resume();
  return !handle_.done();
}

void Routine::promise_type::unhandled_exception() {
  try {
    // Rethrowing gives access to the exception's type. Once this function returns, the coroutine
    // goes to its final suspend and done() reports true.
    throw;
  } catch (const std::exception& e) {
    logFailure(e.what());
  } catch (...) {
    logFailure("unknown exception");
  }
}

Routine::promise_type::Suspend Routine::promise_type::await_transform(const WaitSeconds& w) {
  wait = Wait::Seconds;
  // Counted from the moment of the co_await: at game time 10.0 a wait of 0.5 s sets 10.5.
  wakeTime = Time::time() + static_cast<double>(w.seconds);
  return {};
}

Routine::promise_type::Suspend Routine::promise_type::await_transform(const WaitRealSeconds& w) {
  wait = Wait::RealSeconds;
  wakeTime = Time::realTime() + static_cast<double>(w.seconds);
  return {};
}

Routine::promise_type::Suspend Routine::promise_type::await_transform(const WaitEndOfFrame&) {
  wait = Wait::EndOfFrame;
  return {};
}

Routine::promise_type::Suspend Routine::promise_type::await_transform(const WaitNextFrame&) {
  wait = Wait::NextFrame;
  frame = Time::frameCount();
  return {};
}

namespace {

struct PendingConditions {
  uint64_t last = 0;
  std::unordered_map<uint64_t, std::function<bool()>> byTicket;
};

PendingConditions& pending() {
  thread_local PendingConditions p;
  return p;
}

}  // namespace

WaitUntil untilCondition(std::function<bool()> condition) {
  PendingConditions& p = pending();
  const uint64_t ticket = ++p.last;
  p.byTicket.emplace(ticket, std::move(condition));
  return WaitUntil{ticket};
}

Routine::promise_type::Suspend Routine::promise_type::await_transform(const WaitUntil& w) {
  PendingConditions& p = pending();
  const auto it = p.byTicket.find(w.ticket);
  if (it == p.byTicket.end()) {
    // Awaited twice, or made on another thread: nothing to wait for.
    return setCondition(nullptr);
  }
  std::function<bool()> condition = std::move(it->second);
  // Erasing the entry makes a ticket good for one co_await.
  p.byTicket.erase(it);
  return setCondition(std::move(condition));
}

Routine::promise_type::Suspend Routine::promise_type::setCondition(std::function<bool()> c) {
  wait = Wait::Until;
  condition = std::move(c);
  return {};
}

Routine::promise_type::Suspend Routine::promise_type::await_transform(Routine&& childRoutine) {
  wait = Wait::Child;
  child = std::make_unique<Routine>(std::move(childRoutine));
  // The child runs at once up to its first wait, as a routine started directly would.
  child->advance(RoutinePhase::Update);
  // The parent suspends even if the child has already finished, and goes on at its next advance,
  // in either phase.
  return {};
}

}  // namespace peelora
