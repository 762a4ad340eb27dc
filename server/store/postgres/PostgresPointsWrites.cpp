#include "server/store/postgres/PostgresPointsWrites.hpp"

#include <future>
#include <stdexcept>

namespace peelora::server {

PostgresPointsWrites::PostgresPointsWrites(Apply apply)
    : apply_(std::move(apply)), thread_([this] { applyAll(); }) {}

PostgresPointsWrites::~PostgresPointsWrites() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  asked_.notify_one();
  thread_.join();
}

void PostgresPointsWrites::add(const Write& write, Answer answer) {
  bool first = false;
  {
    std::lock_guard lock(mutex_);
    first = waiting_.empty();
    waiting_.emplace_back(write, std::move(answer));
  }
  if (first) asked_.notify_one();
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

void PostgresPointsWrites::applyAll() {
  std::vector<std::pair<Write, Answer>> group;
  std::vector<Write> writes;
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      asked_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
      if (waiting_.empty()) return;  // stopping, with nothing left to apply
      group.swap(waiting_);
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
