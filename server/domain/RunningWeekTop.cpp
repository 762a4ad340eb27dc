/*
 * Keeps the running week's ranking in a sorted map and hands its finished JSON text to readers.
 * list() returns the text from published() while it is current and otherwise goes through
 * reload(), which reads the store outside mutex_ and then replays the writes noted meanwhile.
 * noteWrite() patches the ranking through apply(), and publish() copies the result to the fields
 * readers see. Locks are taken in the order loadMutex_, mutex_, publishedMutex_.
 */
#include "server/domain/RunningWeekTop.hpp"

#include <exception>

#include "server/Metrics.hpp"
#include "server/ServerLog.hpp"
#include "server/domain/Calendar.hpp"
#include "server/domain/UserJson.hpp"

namespace peelora::server {

// Smaller means better placed, so the map's first key is first place and rbegin() the last. With
// 50 points each, a player who got there at 1000 precedes one at 2000. The userId keeps equal
// scores of two players apart as keys.
bool RunningWeekTop::Rank::operator<(const Rank& other) const {
  if (points != other.points) return points > other.points;
  if (reachedAtMillis != other.reachedAtMillis) return reachedAtMillis < other.reachedAtMillis;
  return userId < other.userId;
}

RunningWeekTop::RunningWeekTop(Loader load, std::chrono::milliseconds refreshInterval, size_t size)
    : load_(std::move(load)), refreshInterval_(refreshInterval), size_(size) {}

bool RunningWeekTop::settled(int64_t week, int64_t nowSeconds) {
  return nowSeconds >= Calendar::weekStart(week) + FinishedWeeks::SETTLE_SECONDS;
}

std::string RunningWeekTop::render(int64_t week, const Player& player) {
  return UserJson::object(player.username, {WeekPoints{week, player.points}}, player.points, player.lastPlace,
                          player.isPremium)
      .dump();
}

std::shared_ptr<const std::string> RunningWeekTop::published(int64_t week, int64_t nowSeconds, bool& due) {
  std::lock_guard lock(publishedMutex_);
  due = true;
  if (!published_ || publishedWeek_ != week) return nullptr;
  // A reload is due after an entrant nobody could describe, once places have settled since the
  // load, or when the refresh interval has passed. The old text is still returned, so list() can
  // serve it while another reader reloads.
  due = publishedStale_ || publishedSettled_ != settled(week, nowSeconds) ||
        (refreshInterval_.count() > 0 && std::chrono::steady_clock::now() - publishedLoadedAt_ >= refreshInterval_);
  return published_;
}

std::shared_ptr<const std::string> RunningWeekTop::list(int64_t week, int64_t nowSeconds) {
  Metrics::topListLookup();
  bool due = false;
  std::shared_ptr<const std::string> current = published(week, nowSeconds, due);
  if (!due) return current;
  std::unique_lock loading(loadMutex_, std::defer_lock);
  if (current) {
    // Another reader is reloading: this one is served the list it has.
    if (!loading.try_lock()) return current;
  } else {
    {
      std::lock_guard lock(mutex_);
      if (loaded_ && ranking_.week > week) {
        // A request that read the clock just before the week's change, served after another
        // one loaded the new week: it gets its own week's list without replacing the new one.
        std::string json = "[";
        for (const Player& player : load_(week, nowSeconds)) json += (json.size() > 1 ? "," : "") + render(week, player);
        return std::make_shared<const std::string>(json + "]");
      }
    }
    loading.lock();
  }
  // Looked at again under loadMutex_, as the reload this reader waited for may have brought the
  // list already.
  current = published(week, nowSeconds, due);
  if (!due) return current;
  reload(week, nowSeconds);
  return published(week, nowSeconds, due);
}

void RunningWeekTop::reload(int64_t week, int64_t nowSeconds) {
  Metrics::topListMiss();
  {
    // Recording has to start before the store is read: a write committed between the read and a
    // later start would be neither in the rows nor in noted_.
    std::lock_guard lock(mutex_);
    recording_ = true;
    loadingWeek_ = week;
    noted_.clear();
  }
  Ranking fresh;
  fresh.week = week;
  fresh.settled = settled(week, nowSeconds);
  auto loadedAt = std::chrono::steady_clock::now();
  try {
    for (Player& player : load_(week, nowSeconds)) {
      Rank rank{player.points, player.reachedAtMillis, player.userId};
      fresh.rankOf[player.userId] = rank;
      std::string json = render(week, player);
      fresh.ranked.emplace(rank, Listed{std::move(player), std::move(json)});
    }
  } catch (...) {
    // The previous ranking and its published text stay as they were, and the exception goes on to
    // the caller of list().
    std::lock_guard lock(mutex_);
    recording_ = false;
    noted_.clear();
    throw;
  }
  // Held from the replay through publish(), so a write arriving now waits and is applied to the
  // new ranking instead of falling between the two.
  std::lock_guard lock(mutex_);
  // Writes committed after the store was read; applying one that the store already showed
  // changes nothing, since a player's points only grow.
  bool complete = true;
  for (const Noted& noted : noted_) {
    if (noted.write.week != week) continue;
    std::optional<Player> player = noted.player;
    // A player already listed is noted without a description, because mayEnter() said none was
    // needed. If the fresh rows lack them, the description comes from the ranking about to be
    // replaced.
    if (!player && ranking_.week == week) {
      if (auto rank = ranking_.rankOf.find(noted.write.userId); rank != ranking_.rankOf.end()) {
        player = ranking_.ranked.at(rank->second).player;
      }
    }
    if (apply(fresh, noted.write, player) == Applied::UNDESCRIBED) complete = false;
  }
  recording_ = false;
  noted_.clear();
  ranking_ = std::move(fresh);
  loaded_ = true;
  reloadWanted_ = !complete;
  loadedAt_ = loadedAt;
  publish();
}

bool RunningWeekTop::mayEnter(const Write& write) {
  std::lock_guard lock(mutex_);
  // Without this week's ranking there is no last place to compare with, so during a reload of the
  // week the writer is described in case the fresh list needs them.
  if (!loaded_ || ranking_.week != write.week) return recording_ && loadingWeek_ == write.week;
  if (ranking_.rankOf.count(write.userId) > 0) return false;  // the list already describes the player
  if (ranking_.ranked.size() < size_) return true;
  return Rank{write.points, write.reachedAtMillis, write.userId} < ranking_.ranked.rbegin()->first;
}

RunningWeekTop::Applied RunningWeekTop::apply(Ranking& ranking, const Write& write,
                                              const std::optional<Player>& player) const {
  Rank rank{write.points, write.reachedAtMillis, write.userId};
  if (auto listed = ranking.rankOf.find(write.userId); listed != ranking.rankOf.end()) {
    if (listed->second.points >= write.points) return Applied::UNCHANGED;  // an older state of the player
    // Map keys are const, so the node is taken out, given its new rank and put back. rankOf must
    // end up with the same rank, or the next extract() would find nothing.
    auto node = ranking.ranked.extract(listed->second);
    node.key() = rank;
    node.mapped().player.points = write.points;
    node.mapped().player.reachedAtMillis = write.reachedAtMillis;
    node.mapped().json = render(ranking.week, node.mapped().player);
    ranking.ranked.insert(std::move(node));
    listed->second = rank;
    return Applied::CHANGED;
  }
  // With three places and the last at 40 points reached at 500, a write of 40 at 600 ranks behind
  // it and changes nothing, while 41 points go in and push that player out.
  if (ranking.ranked.size() >= size_ && !(rank < ranking.ranked.rbegin()->first)) return Applied::UNCHANGED;
  if (!player) return Applied::UNDESCRIBED;
  Listed entry{*player, {}};
  entry.player.userId = write.userId;
  entry.player.points = write.points;
  entry.player.reachedAtMillis = write.reachedAtMillis;
  entry.json = render(ranking.week, entry.player);
  ranking.ranked.emplace(rank, std::move(entry));
  ranking.rankOf[write.userId] = rank;
  if (ranking.ranked.size() > size_) {
    auto last = std::prev(ranking.ranked.end());
    ranking.rankOf.erase(last->first.userId);
    ranking.ranked.erase(last);
  }
  return Applied::CHANGED;
}

void RunningWeekTop::noteWrite(const Write& write, const std::function<Player()>& describe) {
  std::optional<Player> player;
  if (mayEnter(write)) {
    try {
      player = describe();
    } catch (const std::exception& failure) {
      // The write is committed and must be answered as such; the list is read again instead.
      ServerLog::error(std::string("top list: ") + failure.what());
    }
  }
  std::lock_guard lock(mutex_);
  if (recording_) noted_.push_back(Noted{write, player});
  if (!loaded_ || ranking_.week != write.week) return;  // the next reload reads it from the store
  Applied applied = apply(ranking_, write, player);
  if (applied == Applied::UNCHANGED) return;
  // The list can change between mayEnter() and this lock, or describe() can fail. publish() then
  // repeats the same text with the stale mark, which makes the next list() due for a reload.
  if (applied == Applied::UNDESCRIBED) reloadWanted_ = true;
  publish();
}

void RunningWeekTop::publish() {
  std::string json;
  json.reserve(ranking_.ranked.size() * 192 + 2);
  json += '[';
  for (const auto& [rank, listed] : ranking_.ranked) {
    if (json.size() > 1) json += ',';
    json += listed.json;
  }
  json += ']';
  auto text = std::make_shared<const std::string>(std::move(json));
  std::lock_guard lock(publishedMutex_);
  published_ = std::move(text);
  publishedWeek_ = ranking_.week;
  publishedSettled_ = ranking_.settled;
  publishedStale_ = reloadWanted_;
  publishedLoadedAt_ = loadedAt_;
}

}  // namespace peelora::server
