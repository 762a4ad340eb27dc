/*
 * Holds one owner's timers as a list of entries, each with the absolute game time at which it is
 * next due. Setting a timer appends an entry, and advance() walks the list and runs the actions
 * that are due. Actions may call back into the list, so cancelling only marks an entry while a
 * pass is running; marked entries are dropped when the outermost pass ends.
 */
#include "engine/TimerList.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <string>

#include "engine/Log.hpp"
#include "engine/Time.hpp"

namespace peelora {

namespace {

constexpr double TIME_EPSILON = 1e-6;

TimerId nextTimerId() {
  static std::atomic<TimerId> next{1};
  return next++;
}

}  // namespace

TimerId TimerList::repeating(std::function<void()> action, float delay, float period) {
  const TimerId id = nextTimerId();
  // A zero or negative period would fire every frame forever; treat it as one frame.
  const double safePeriod = period > 0.0f ? period : 1e-9;
  // Each entry has its own allocation, so the pointer advance() holds stays good when an action
  // adds a timer and the vector grows.
  entries_.push_back(std::make_unique<Entry>(
      Entry{id, std::move(action), Time::time() + std::max(0.0f, delay), safePeriod}));
  return id;
}

TimerId TimerList::once(std::function<void()> action, float delay) {
  const TimerId id = nextTimerId();
  entries_.push_back(
      std::make_unique<Entry>(Entry{id, std::move(action), Time::time() + std::max(0.0f, delay), 0.0}));
  return id;
}

void TimerList::cancel(TimerId id) {
  for (auto& entry : entries_) {
    if (entry->id == id) {
      entry->cancelled = true;
    }
  }
  // During a pass, erasing would shift the indexes advance() is using and could destroy the action
  // that is running.
  if (depth_ == 0) {
    removeCancelled();
  }
}

void TimerList::cancelAll() {
  for (auto& entry : entries_) {
    entry->cancelled = true;
  }
  if (depth_ == 0) {
    removeCancelled();
  }
}

bool TimerList::isScheduled(TimerId id) const {
  return std::any_of(entries_.begin(), entries_.end(),
                     [id](const auto& e) { return e->id == id && !e->cancelled; });
}

size_t TimerList::size() const {
  return static_cast<size_t>(
      std::count_if(entries_.begin(), entries_.end(), [](const auto& e) { return !e->cancelled; }));
}

void TimerList::advance() {
  const double now = Time::time();
  ++depth_;
  // Fixed before the loop, so a timer set by an action waits for the next pass.
  const size_t count = entries_.size();
  for (size_t i = 0; i < count; ++i) {
    Entry* entry = entries_[i].get();
    if (entry->cancelled || now + TIME_EPSILON < entry->next) {
      continue;
    }
    if (entry->period > 0.0) {
      entry->next += entry->period;
      if (entry->next <= now + TIME_EPSILON) {
        // Skip periods missed in a long frame, keeping the phase of the schedule.
        const double missed = std::floor((now + TIME_EPSILON - entry->next) / entry->period) + 1.0;
        entry->next += missed * entry->period;
      }
    } else {
      // Marked before the action runs, so a nested advance() cannot fire it twice.
      entry->cancelled = true;
    }
    try {
      entry->action();
    } catch (const std::exception& e) {
      Log::error(std::string("Timer action failed: ") + e.what());
    } catch (...) {
      Log::error("Timer action failed: unknown exception");
    }
  }
  --depth_;
  if (depth_ == 0) {
    removeCancelled();
  }
}

void TimerList::removeCancelled() {
  // The actions are destroyed when this local goes out of scope, after entries_ is consistent
  // again, since their captures may run code of their own.
  std::vector<std::unique_ptr<Entry>> gone;
  auto keep = std::stable_partition(entries_.begin(), entries_.end(), [](const auto& e) { return !e->cancelled; });
  for (auto it = keep; it != entries_.end(); ++it) {
    gone.push_back(std::move(*it));
  }
  entries_.erase(keep, entries_.end());
}

}  // namespace peelora
