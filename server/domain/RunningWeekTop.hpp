#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "server/domain/FinishedWeeks.hpp"

namespace peelora::server {

// The running week's top list, kept in memory and patched by every committed write of this
// process, so that readers are handed the newest list text without waiting. A write can only
// raise a player's weekly points, so the list after a write is the best of the old list and
// that one player: a player entering or moving inside the list costs O(log n); one that stays
// below the last place costs a comparison.
//
// The list is read from the store only when a week has no list yet (the first call, the week's
// change), when the finished week's places settle (a minute into the week), and, with a refresh
// interval, at most once per interval to take in the writes of other server processes over the
// same database. Those reloads run on one reader's thread while the others are served the list
// they had; writes noted during a reload are applied again to the reloaded list.
class RunningWeekTop {
 public:
  // What the list shows of a player, and their place in the ranking.
  struct Player {
    int64_t userId = 0;
    std::string username;
    bool isPremium = false;
    FinishedWeeks::LastPlace lastPlace;
    int64_t points = 0;
    int64_t reachedAtMillis = 0;
  };
  // The week's best players from the store, ranked, at most `size` of them.
  using Loader = std::function<std::vector<Player>(int64_t week, int64_t nowSeconds)>;

  // refreshInterval 0: the list is never reloaded within a week (this process makes every write).
  RunningWeekTop(Loader load, std::chrono::milliseconds refreshInterval, size_t size);

  // The JSON array of the week's list.
  std::shared_ptr<const std::string> list(int64_t week, int64_t nowSeconds);

  struct Write {
    int64_t week = 0;
    int64_t userId = 0;
    int64_t points = 0;  // the player's weekly points after the write
    int64_t reachedAtMillis = 0;
  };
  // After a committed write that raised a player's weekly points. describe() gives the player's
  // name, premium flag and last place (points are taken from the write); it is called only when
  // the player may enter the list, outside the list's lock.
  void noteWrite(const Write& write, const std::function<Player()>& describe);

 private:
  struct Rank {
    int64_t points;
    int64_t reachedAtMillis;
    int64_t userId;
    // Points descending, then who reached them first, then the older account.
    bool operator<(const Rank& other) const;
  };
  struct Listed {
    Player player;
    std::string json;  // the player's entry, rendered when their points change
  };
  struct Ranking {
    int64_t week = 0;
    bool settled = false;  // the previous week's places were final when it was loaded
    std::map<Rank, Listed> ranked;
    std::unordered_map<int64_t, Rank> rankOf;
  };
  enum class Applied { UNCHANGED, CHANGED, UNDESCRIBED };
  struct Noted {
    Write write;
    std::optional<Player> player;
  };

  static bool settled(int64_t week, int64_t nowSeconds);
  static std::string render(int64_t week, const Player& player);
  // The published list of the week, and whether it is due for a reload.
  std::shared_ptr<const std::string> published(int64_t week, int64_t nowSeconds, bool& due);
  bool mayEnter(const Write& write);
  // UNDESCRIBED: the player enters the list but player is empty.
  Applied apply(Ranking& ranking, const Write& write, const std::optional<Player>& player) const;
  void reload(int64_t week, int64_t nowSeconds);
  // Under mutex_.
  void publish();

  Loader load_;
  std::chrono::milliseconds refreshInterval_;
  size_t size_;

  std::mutex loadMutex_;  // one reload at a time
  std::mutex mutex_;      // the ranking and the writes noted during a reload
  Ranking ranking_;
  bool loaded_ = false;
  bool reloadWanted_ = false;
  bool recording_ = false;  // a reload of loadingWeek_ is reading the store
  int64_t loadingWeek_ = 0;
  std::vector<Noted> noted_;
  std::chrono::steady_clock::time_point loadedAt_;

  std::mutex publishedMutex_;  // held only to copy the pointer
  std::shared_ptr<const std::string> published_;
  int64_t publishedWeek_ = 0;
  bool publishedSettled_ = false;
  bool publishedStale_ = false;
  std::chrono::steady_clock::time_point publishedLoadedAt_;
};

}  // namespace peelora::server
