#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Routine.hpp"

namespace peelora {

using RoutineId = uint64_t;

// The routines of one owner. Stopping destroys the coroutine frame; a routine stopped while the
// list is being advanced (say, by itself) is destroyed once it has suspended, never resumed again.
class RoutineList {
 public:
  RoutineList() = default;
  RoutineList(const RoutineList&) = delete;
  RoutineList& operator=(const RoutineList&) = delete;

  // Runs the routine at once up to its first wait; returns 0 if it finished there.
  RoutineId start(Routine routine);
  void stop(RoutineId id);
  void stopAll();
  bool isRunning(RoutineId id) const;
  size_t size() const;
  // Nothing was ever set or all of it is gone: advancing does nothing.
  bool empty() const { return entries_.empty(); }

  void advance(RoutinePhase phase);

 private:
  struct Entry {
    RoutineId id;
    Routine routine;
    bool stopped = false;
  };

  void removeFinished();

  std::vector<std::unique_ptr<Entry>> entries_;
  int depth_ = 0;
};

}  // namespace peelora
