#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <thread>

#include "server/domain/DeviceAccounts.hpp"
#include "server/domain/RunningWeekPoints.hpp"
#include "server/store/Store.hpp"

namespace peelora::server {

// Fills the device-id map and the running week's points with the store's accounts when the
// server starts, so that a player's first call after a start costs no store look-up. It runs on
// a thread of its own while the server already answers (a call that comes first reads the store
// as before); both caches only ever take what the store holds, so a fill that runs beside writes
// never hides one.
class PlayerCacheFill {
 public:
  // At most `limit` accounts (the caches' bound), the oldest first, `page` of them a store call.
  PlayerCacheFill(Store& store, DeviceAccounts& accounts, RunningWeekPoints& points, size_t limit, int page = 10000);
  // Stops a fill still running, and waits for it.
  ~PlayerCacheFill();
  PlayerCacheFill(const PlayerCacheFill&) = delete;
  PlayerCacheFill& operator=(const PlayerCacheFill&) = delete;

  // Fills on a thread of its own; a store failure ends the fill (logged), the caches then fill on use.
  void start(int64_t week);
  // Fills on the calling thread; returns the number of accounts read.
  size_t fill(int64_t week);

 private:
  Store& store_;
  DeviceAccounts& accounts_;
  RunningWeekPoints& points_;
  size_t limit_;
  int page_;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

}  // namespace peelora::server
