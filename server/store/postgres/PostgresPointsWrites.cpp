#include "server/store/postgres/PostgresPointsWrites.hpp"

#include <algorithm>
#include <future>
#include <stdexcept>
#include <utility>

namespace peelora::server {

PostgresPointsWrites::PostgresPointsWrites(Apply apply, int lanes) : apply_(std::move(apply)) {
  for (int i = 0; i < std::max(1, lanes); ++i) lanes_.emplace_back([this] { applyAll(); });
}

PostgresPointsWrites::~PostgresPointsWrites() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  asked_.notify_all();
  for (std::thread& lane : lanes_) lane.join();
}

void PostgresPointsWrites::add(const Write& write, Answer answer) {
  bool startsGroup = false;
  {
    std::lock_guard lock(mutex_);
    waiting_.push_back(Asked{write, std::move(answer)});
    startsGroup = mayStartGroup();
  }
  // A write that joins the next group wakes no lane: the lanes applying a group take it up next.
  if (startsGroup) asked_.notify_one();
}

PointsOutcome PostgresPointsWrites::add(const Write& write) {
  std::promise<PointsOutcome> answered;
  add(write, [&answered](const PointsOutcome& outcome, std::exception_ptr failure) {
    if (failure) {
      answered.set_exception(failure);
    } else {
      answered.set_value(outcome);
    }
  });
  return answered.get_future().get();
}

bool PostgresPointsWrites::mayStartGroup() const {
  if (groupsApplied_ == 0) return !waiting_.empty();
  std::size_t free = 0;
  for (const Asked& asked : waiting_) free += playersApplied_.count(asked.write.userId) == 0 ? 1 : 0;
  return free >= CROWD;
}

// The waiting writes of the players no group holds, in the order asked; a player's later writes
// stay behind an earlier one that stays.
std::vector<PostgresPointsWrites::Asked> PostgresPointsWrites::takeGroup() {
  std::vector<Asked> group;
  std::deque<Asked> staying;
  std::unordered_set<int64_t> held;
  for (Asked& asked : waiting_) {
    int64_t player = asked.write.userId;
    if (playersApplied_.count(player) != 0 || held.count(player) != 0) {
      held.insert(player);
      staying.push_back(std::move(asked));
    } else {
      group.push_back(std::move(asked));
    }
  }
  waiting_.swap(staying);
  for (const Asked& asked : group) playersApplied_.insert(asked.write.userId);
  ++groupsApplied_;
  return group;
}

void PostgresPointsWrites::applyAll() {
  for (;;) {
    std::vector<Asked> group;
    bool wakeAnother = false;
    {
      std::unique_lock lock(mutex_);
      asked_.wait(lock, [this] { return (stopping_ && waiting_.empty()) || mayStartGroup(); });
      if (waiting_.empty()) return;  // stopping, with nothing left to apply
      group = takeGroup();
      // Enough writes left for a group beside this one, or nothing left for the lanes that stop.
      wakeAnother = mayStartGroup() || (stopping_ && waiting_.empty());
    }
    if (wakeAnother) asked_.notify_all();
    applyAndAnswer(group);
    // This lane takes the next group itself, so no other needs waking here.
    std::lock_guard lock(mutex_);
    for (const Asked& asked : group) playersApplied_.erase(asked.write.userId);
    --groupsApplied_;
  }
}

void PostgresPointsWrites::applyAndAnswer(std::vector<Asked>& group) {
  std::vector<Write> writes;
  writes.reserve(group.size());
  for (const Asked& asked : group) writes.push_back(asked.write);
  std::vector<Result> results;
  std::exception_ptr groupFailure;
  try {
    results = apply_(writes);
    if (results.size() != writes.size()) throw std::logic_error("a group of point writes got a result too few or too many");
  } catch (...) {
    groupFailure = std::current_exception();
  }
  for (std::size_t i = 0; i < group.size(); ++i) {
    std::exception_ptr failure = groupFailure ? groupFailure : results[i].failure;
    try {
      group[i].answer(failure ? PointsOutcome{} : results[i].outcome, failure);
    } catch (...) {
      // An answer reports its own failures; this thread goes on answering the others.
    }
  }
}

}  // namespace peelora::server
