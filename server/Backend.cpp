/*
 * Builds the game's caches over one store and registers the function groups with a context that
 * ties them together. The functions work through that context, so they share the same caches,
 * clock and secret. Filling the player caches is a separate step that the owner starts.
 */
#include "server/Backend.hpp"

#include "server/domain/Calendar.hpp"
#include "server/functions/AdminFunctions.hpp"
#include "server/functions/ChallengeFunctions.hpp"
#include "server/functions/FreePlayFunctions.hpp"
#include "server/functions/LeaderboardFunctions.hpp"
#include "server/functions/PlayerFunctions.hpp"
#include "server/functions/PointsFunctions.hpp"

namespace peelora::server {

// Members are initialised in the order of their declaration, not of this list, and later ones use
// earlier ones: the context needs the caches, and registration needs the finished context. A
// topListTimeToLive of 0 still gives the previous week's list 1000 ms.
Backend::Backend(Store& store, const Clock& clock, std::string publicBaseUrl, AdminSecret adminSecret,
                 std::chrono::milliseconds topListTimeToLive, std::chrono::milliseconds configTimeToLive,
                 size_t knownPlayers)
    : adminSecret_(std::move(adminSecret)),
      accounts_(store, knownPlayers),
      finishedWeeks_(store),
      runningWeekTop_(LeaderboardFunctions::runningWeekLoader(store, finishedWeeks_), topListTimeToLive,
                      BackendRules::TOP_LIST_SIZE),
      runningWeekPoints_(topListTimeToLive.count() == 0, knownPlayers),
      // A finished week's list changes only with its players' running points: a second is soon enough
      // for another process's writes, also when this process is the only one.
      previousWeekTop_(topListTimeToLive.count() > 0 ? topListTimeToLive : std::chrono::milliseconds(1000)),
      config_(store, clock, configTimeToLive),
      context_{store,           clock,           std::move(publicBaseUrl), adminSecret_, accounts_, finishedWeeks_,
               runningWeekTop_, runningWeekPoints_, previousWeekTop_,       config_},
      playerCacheFill_(store, accounts_, runningWeekPoints_, knownPlayers) {
  PlayerFunctions::registerIn(registry_, context_);
  LeaderboardFunctions::registerIn(registry_, context_);
  ChallengeFunctions::registerIn(registry_, context_);
  FreePlayFunctions::registerIn(registry_, context_);
  PointsFunctions::registerIn(registry_, context_);
  AdminFunctions::registerIn(registry_, context_);
}

// The week is worked out once, at this call, and handed to the fill.
void Backend::startFillingPlayerCaches() { playerCacheFill_.start(Calendar::week(context_.clock.nowSeconds())); }

}  // namespace peelora::server
