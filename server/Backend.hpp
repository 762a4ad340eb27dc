#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "server/AdminSecret.hpp"
#include "server/Clock.hpp"
#include "server/domain/DeviceAccounts.hpp"
#include "server/domain/FinishedWeeks.hpp"
#include "server/domain/PlayerCacheFill.hpp"
#include "server/domain/RunningWeekPoints.hpp"
#include "server/domain/RunningWeekTop.hpp"
#include "server/domain/TopListCache.hpp"
#include "server/functions/BackendContext.hpp"
#include "server/functions/FunctionRegistry.hpp"
#include "server/store/Store.hpp"

namespace peelora::server {

// The eleven callable functions of the game over one store, with the caches they share.
class Backend {
 public:
  // topListTimeToLive: how long other server processes' writes take to show (0: there are none).
  Backend(Store& store, const Clock& clock, std::string publicBaseUrl, AdminSecret adminSecret,
          std::chrono::milliseconds topListTimeToLive, std::chrono::milliseconds configTimeToLive,
          size_t knownPlayers);
  Backend(const Backend&) = delete;
  Backend& operator=(const Backend&) = delete;

  const FunctionRegistry& functions() const { return registry_; }
  // For the operator console, which adds pictures through the same checks as the functions.
  BackendContext& context() { return context_; }
  // Fills the player caches from the store on a thread of its own (PlayerCacheFill).
  void startFillingPlayerCaches();

 private:
  AdminSecret adminSecret_;
  DeviceAccounts accounts_;
  FinishedWeeks finishedWeeks_;
  RunningWeekTop runningWeekTop_;
  RunningWeekPoints runningWeekPoints_;
  TopListCache previousWeekTop_;
  ConfigCache config_;
  BackendContext context_;
  FunctionRegistry registry_;
  PlayerCacheFill playerCacheFill_;  // last: stopped before the caches it fills go
};

}  // namespace peelora::server
