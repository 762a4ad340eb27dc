#include "server/Backend.hpp"

#include "server/functions/AdminFunctions.hpp"
#include "server/functions/ChallengeFunctions.hpp"
#include "server/functions/FreePlayFunctions.hpp"
#include "server/functions/LeaderboardFunctions.hpp"
#include "server/functions/PlayerFunctions.hpp"
#include "server/functions/PointsFunctions.hpp"

namespace peelora::server {

Backend::Backend(Store& store, const Clock& clock, std::string publicBaseUrl, AdminSecret adminSecret,
                 std::chrono::milliseconds topListTimeToLive, std::chrono::milliseconds configTimeToLive)
    : adminSecret_(std::move(adminSecret)),
      accounts_(store),
      finishedWeeks_(store),
      runningWeekTop_(TopListCache::Kind::RUNNING_WEEK, topListTimeToLive),
      previousWeekTop_(TopListCache::Kind::FINISHED_WEEK, topListTimeToLive),
      config_(store, clock, configTimeToLive),
      context_{store, clock, std::move(publicBaseUrl), adminSecret_, accounts_, finishedWeeks_, runningWeekTop_,
               previousWeekTop_, config_} {
  PlayerFunctions::registerIn(registry_, context_);
  LeaderboardFunctions::registerIn(registry_, context_);
  ChallengeFunctions::registerIn(registry_, context_);
  FreePlayFunctions::registerIn(registry_, context_);
  PointsFunctions::registerIn(registry_, context_);
  AdminFunctions::registerIn(registry_, context_);
}

}  // namespace peelora::server
