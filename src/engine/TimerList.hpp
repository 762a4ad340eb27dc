#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace peelora {

using TimerId = uint64_t;

// Timers of one owner, on game time. A repeating timer first fires `delay` seconds after it was
// set, then every `period` seconds, at most once per frame (a long frame does not fire a burst;
// the missed periods are skipped). The owner's death cancels its timers.
class TimerList {
 public:
  TimerId repeating(std::function<void()> action, float delay, float period);
  TimerId once(std::function<void()> action, float delay);
  void cancel(TimerId id);
  void cancelAll();
  bool isScheduled(TimerId id) const;
  size_t size() const;
  // Nothing was ever set or all of it is gone: advancing does nothing.
  bool empty() const { return entries_.empty(); }

  // Fires the timers that are due at the current game time.
  void advance();

 private:
  struct Entry {
    TimerId id;
    std::function<void()> action;
    double next;
    double period;  // <= 0 for a one-shot timer
    bool cancelled = false;
  };

  void removeCancelled();

  std::vector<std::unique_ptr<Entry>> entries_;
  int depth_ = 0;
};

}  // namespace peelora
