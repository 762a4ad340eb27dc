#pragma once

#include <string>

#include "server/AdminSecret.hpp"
#include "server/Clock.hpp"
#include "server/domain/ConfigCache.hpp"
#include "server/domain/DeviceAccounts.hpp"
#include "server/domain/FinishedWeeks.hpp"
#include "server/domain/RunningWeekPoints.hpp"
#include "server/domain/RunningWeekTop.hpp"
#include "server/domain/TopListCache.hpp"
#include "server/store/Store.hpp"

namespace peelora::server {

// What the callable functions share: the store, the clock, the public address for picture URLs,
// the administration secret and the caches. Owned by Backend; the functions hold a reference.
struct BackendContext {
  Store& store;
  const Clock& clock;
  std::string publicBaseUrl;
  const AdminSecret& adminSecret;
  DeviceAccounts& accounts;
  FinishedWeeks& finishedWeeks;
  RunningWeekTop& runningWeekTop;
  RunningWeekPoints& runningWeekPoints;
  TopListCache& previousWeekTop;
  ConfigCache& config;

  // The account of a device, or NOT_FOUND naming the argument it came in.
  int64_t requireUser(const std::string& deviceId) const;
};

// The backend's fixed rules that several functions apply.
struct BackendRules {
  static constexpr int TOP_LIST_SIZE = 100;
  static constexpr int64_t FREE_PLAY_GAMES_COUNTED_PER_DAY = 10;
  static constexpr int DAILY_CHALLENGE_PICTURES = 5;
  static constexpr int FREE_PLAY_BUNDLE_GAMES = 4;
};

}  // namespace peelora::server
