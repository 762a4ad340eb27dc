#include "engine/RoutineList.hpp"

#include <algorithm>
#include <atomic>

namespace peelora {

namespace {
RoutineId nextRoutineId() {
  static std::atomic<RoutineId> next{1};
  return next++;
}
}  // namespace

RoutineId RoutineList::start(Routine routine) {
  auto entry = std::make_unique<Entry>(Entry{nextRoutineId(), std::move(routine)});
  Entry* raw = entry.get();
  entries_.push_back(std::move(entry));
  ++depth_;
  const bool alive = raw->routine.advance(RoutinePhase::Update);
  --depth_;
  const RoutineId id = alive && !raw->stopped ? raw->id : 0;
  if (!alive) {
    raw->stopped = true;
  }
  if (depth_ == 0) {
    removeFinished();
  }
  return id;
}

void RoutineList::stop(RoutineId id) {
  for (auto& entry : entries_) {
    if (entry->id == id) {
      entry->stopped = true;
    }
  }
  if (depth_ == 0) {
    removeFinished();
  }
}

void RoutineList::stopAll() {
  for (auto& entry : entries_) {
    entry->stopped = true;
  }
  if (depth_ == 0) {
    removeFinished();
  }
}

bool RoutineList::isRunning(RoutineId id) const {
  return std::any_of(entries_.begin(), entries_.end(), [id](const auto& e) {
    return e->id == id && !e->stopped && !e->routine.done();
  });
}

size_t RoutineList::size() const {
  return static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(), [](const auto& e) {
    return !e->stopped && !e->routine.done();
  }));
}

void RoutineList::advance(RoutinePhase phase) {
  ++depth_;
  // Routines started during this pass are not in the count; they already ran their first step.
  const size_t count = entries_.size();
  for (size_t i = 0; i < count; ++i) {
    Entry* entry = entries_[i].get();
    if (!entry->stopped && !entry->routine.advance(phase)) {
      entry->stopped = true;
    }
  }
  --depth_;
  if (depth_ == 0) {
    removeFinished();
  }
}

void RoutineList::removeFinished() {
  // Take the finished entries out first: destroying a coroutine frame runs destructors of its
  // locals, which may start or stop other routines of this list.
  std::vector<std::unique_ptr<Entry>> finished;
  auto keep = std::stable_partition(entries_.begin(), entries_.end(),
                                    [](const auto& e) { return !e->stopped && !e->routine.done(); });
  for (auto it = keep; it != entries_.end(); ++it) {
    finished.push_back(std::move(*it));
  }
  entries_.erase(keep, entries_.end());
  ++depth_;
  finished.clear();
  --depth_;
}

}  // namespace peelora
