/*
 * Builds a week's top list from the store, keeps it once it is settled, and searches such lists
 * for a player's latest place.
 */
#include "server/domain/FinishedWeeks.hpp"

#include "server/domain/Calendar.hpp"

namespace peelora::server {

std::shared_ptr<const FinishedWeeks::Week> FinishedWeeks::week(int64_t week, int64_t nowSeconds) {
  {
    std::lock_guard lock(mutex_);
    if (auto found = weeks_.find(week); found != weeks_.end()) return found->second;
  }
  auto built = std::make_shared<Week>();
  built->top = store_.weeklyTop(week, LIST_SIZE);
  for (size_t i = 0; i < built->top.size(); ++i) built->positions[built->top[i].userId] = static_cast<int64_t>(i) + 1;
  // weekStart(week + 1) is the week's end: week 0 ends at 950400, so its list is kept from 950460
  // on.
  if (nowSeconds >= Calendar::weekStart(week + 1) + SETTLE_SECONDS) {
    std::lock_guard lock(mutex_);
    // Two callers may build the same week at once; the later entry replaces the earlier, which
    // lives on with its holders.
    weeks_[week] = built;
  }
  return built;
}

FinishedWeeks::LastPlace FinishedWeeks::lastTop100(int64_t userId, const std::vector<WeekPoints>& history,
                                                   int64_t runningWeek, int64_t nowSeconds) {
  // With the newest first, the first hit is the latest week.
  for (const WeekPoints& points : history) {
    if (points.week >= runningWeek) continue;
    auto finished = week(points.week, nowSeconds);
    if (auto found = finished->positions.find(userId); found != finished->positions.end()) {
      return LastPlace{points.week, found->second};
    }
  }
  return LastPlace{};
}

}  // namespace peelora::server
