#include "server/store/postgres/PostgresPointsWrites.hpp"

#include <algorithm>
#include <future>
#include <stdexcept>

namespace peelora::server {

PostgresPointsWrites::PostgresPointsWrites(Apply apply, int lanes) : apply_(std::move(apply)) {
  for (int i = 0; i < std::max(1, lanes); ++i) lanes_.push_back(std::make_unique<Lane>());
  for (auto& lane : lanes_) lane->thread = std::thread([this, &lane = *lane] { applyAll(lane); });
}

PostgresPointsWrites::~PostgresPointsWrites() {
  for (auto& lane : lanes_) {
    {
      std::lock_guard lock(lane->mutex);
      lane->stopping = true;
    }
    lane->asked.notify_one();
  }
  for (auto& lane : lanes_) lane->thread.join();
}

void PostgresPointsWrites::add(const Write& write, Answer answer) {
  Lane& lane = *lanes_[static_cast<uint64_t>(write.userId) % lanes_.size()];
  bool first = false;
  {
    std::lock_guard lock(lane.mutex);
    first = lane.waiting.empty();
    lane.waiting.emplace_back(write, std::move(answer));
  }
  if (first) lane.asked.notify_one();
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

void PostgresPointsWrites::applyAll(Lane& lane) {
  std::vector<std::pair<Write, Answer>> group;
  std::vector<Write> writes;
  for (;;) {
    {
      std::unique_lock lock(lane.mutex);
      lane.asked.wait(lock, [&lane] { return lane.stopping || !lane.waiting.empty(); });
      if (lane.waiting.empty()) return;  // stopping, with nothing left to apply
      group.swap(lane.waiting);
    }
    writes.clear();
    for (const auto& [write, answered] : group) writes.push_back(write);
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
        group[i].second(failure ? PointsOutcome{} : results[i].outcome, failure);
      } catch (...) {
        // An answer reports its own failures; this thread goes on answering the others.
      }
    }
    group.clear();
  }
}

}  // namespace peelora::server
