/*
 * Walks the store's accounts page by page in id order and hands each one to both caches, on the
 * caller's thread or on one that start makes. The stop flag is read between pages, so the
 * destructor may wait for the page in progress.
 */
#include "server/domain/PlayerCacheFill.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <string>

#include "server/ServerLog.hpp"

namespace peelora::server {

// A page of at least 1 makes an empty answer shorter than the page, so fill leaves its loop before
// calling back() on it.
PlayerCacheFill::PlayerCacheFill(Store& store, DeviceAccounts& accounts, RunningWeekPoints& points, size_t limit,
                                 int page)
    : store_(store), accounts_(accounts), points_(points), limit_(limit), page_(std::max(1, page)) {}

PlayerCacheFill::~PlayerCacheFill() {
  stopping_ = true;
  if (thread_.joinable()) thread_.join();
}

void PlayerCacheFill::start(int64_t week) {
  thread_ = std::thread([this, week] {
    auto started = std::chrono::steady_clock::now();
    // An exception that left the thread's function would end the process.
    try {
      size_t read = fill(week);
      char seconds[32];
      std::snprintf(seconds, sizeof seconds, "%.1f",
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
      ServerLog::info("player caches: " + std::to_string(read) + " accounts read in " + seconds + " s");
    } catch (const std::exception& failure) {
      ServerLog::warning(std::string("player caches: not filled at start (they fill on use): ") + failure.what());
    }
  });
}

size_t PlayerCacheFill::fill(int64_t week) {
  size_t read = 0;
  int64_t after = 0;
  while (!stopping_ && read < limit_) {
    // A limit of 25000 with pages of 10000 asks for 10000, 10000 and 5000.
    int page = static_cast<int>(std::min<size_t>(page_, limit_ - read));
    std::vector<KnownPlayer> players = store_.playersAfter(after, week, page);
    for (const KnownPlayer& player : players) {
      accounts_.remember(player.deviceId, player.id);
      points_.noteWrite(player.id, week, player.weeklyPoints);
    }
    read += players.size();
    if (players.size() < static_cast<size_t>(page)) break;
    after = players.back().id;
  }
  return read;
}

}  // namespace peelora::server
