#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include "server/store/Store.hpp"

namespace peelora::server {

// The final top 100 of weeks that are over. A finished week no longer changes, so its list is
// kept for good once the week has been over for a minute (long enough for a write that started
// before the end to have landed, on any server process).
class FinishedWeeks {
 public:
  static constexpr int LIST_SIZE = 100;
  // A week's list is final this long after the week is over (writes that started before its end have landed).
  static constexpr int64_t SETTLE_SECONDS = 60;

  explicit FinishedWeeks(Store& store) : store_(store) {}

  struct Week {
    std::vector<RankedPlayer> top;
    std::unordered_map<int64_t, int64_t> positions;  // user id -> place from 1
  };
  std::shared_ptr<const Week> week(int64_t week, int64_t nowSeconds);

  struct LastPlace {
    int64_t version = -1;
    int64_t position = -1;
  };
  // The latest week before runningWeek that the user ended in the top 100; history is the user's
  // points per week, newest first.
  LastPlace lastTop100(int64_t userId, const std::vector<WeekPoints>& history, int64_t runningWeek, int64_t nowSeconds);

 private:
  Store& store_;
  std::mutex mutex_;
  std::map<int64_t, std::shared_ptr<const Week>> weeks_;
};

}  // namespace peelora::server
