#include "server/store/sqlite/SqlitePendingPoints.hpp"

#include <algorithm>

namespace peelora::server {

namespace {

template <class Entries, class Key>
auto findEntry(Entries& entries, Key key, Key Entries::value_type::*field) {
  return std::find_if(entries.begin(), entries.end(), [&](const auto& entry) { return entry.*field == key; });
}

// The player's pending entry for key in one of their lists, or what load() reads from the file.
template <class Players, class List, class Field, class Key, class Load>
auto pendingOrLoaded(Players& players, int64_t userId, List list, Field field, Key key, Load load) {
  if (auto player = players.find(userId); player != players.end()) {
    auto& entries = player->second.*list;
    auto entry = findEntry(entries, key, field);
    if (entry != entries.end()) return entry->state;
  }
  return load();
}

}  // namespace

SqlitePendingPoints::SqlitePendingPoints(Loaders loaders) : loaders_(std::move(loaders)) {}

SqlitePendingPoints::Locked::Locked(SqlitePendingPoints& owner, int64_t userId)
    : owner_(owner), userId_(userId), lock_(owner.stripeOf(userId).mutex) {}

SqlitePendingPoints::Locked SqlitePendingPoints::lock(int64_t userId) { return Locked(*this, userId); }

SqlitePendingPoints::DayState SqlitePendingPoints::Locked::day(int64_t day) {
  return pendingOrLoaded(owner_.stripeOf(userId_).players, userId_, &PendingPlayer::days, &PendingDay::day, day,
                         [&] { return owner_.loaders_.day(userId_, day); });
}

SqlitePendingPoints::WeekState SqlitePendingPoints::Locked::week(int64_t week) {
  return pendingOrLoaded(owner_.stripeOf(userId_).players, userId_, &PendingPlayer::weeks, &PendingWeek::week, week,
                         [&] { return owner_.loaders_.week(userId_, week); });
}

void SqlitePendingPoints::Locked::logged(uint64_t seq, int64_t day, DayState dayState, int64_t week,
                                         WeekState weekState) {
  PendingPlayer& player = owner_.stripeOf(userId_).players[userId_];
  player.lastSeq = seq;
  auto dayEntry = findEntry(player.days, day, &PendingDay::day);
  if (dayEntry == player.days.end()) {
    player.days.push_back({day, dayState});
  } else {
    dayEntry->state = dayState;
  }
  auto weekEntry = findEntry(player.weeks, week, &PendingWeek::week);
  if (weekEntry == player.weeks.end()) {
    player.weeks.push_back({week, weekState});
  } else {
    weekEntry->state = weekState;
  }
}

uint64_t SqlitePendingPoints::Locked::lastSeq() const {
  auto& players = owner_.stripeOf(userId_).players;
  auto player = players.find(userId_);
  return player == players.end() ? 0 : player->second.lastSeq;
}

template <class Read>
std::optional<std::pair<int64_t, uint64_t>> SqlitePendingPoints::pendingValue(int64_t userId, Read read) {
  Stripe& stripe = stripeOf(userId);
  std::lock_guard lock(stripe.mutex);
  auto player = stripe.players.find(userId);
  if (player == stripe.players.end()) return std::nullopt;
  std::optional<int64_t> value = read(player->second);
  if (!value) return std::nullopt;
  return std::make_pair(*value, player->second.lastSeq);
}

std::optional<std::pair<int64_t, uint64_t>> SqlitePendingPoints::freePlayGames(int64_t userId, int64_t day) {
  return pendingValue(userId, [&](const PendingPlayer& player) -> std::optional<int64_t> {
    auto entry = findEntry(player.days, day, &PendingDay::day);
    if (entry == player.days.end()) return std::nullopt;
    return entry->state.freePlayGames;
  });
}

std::optional<std::pair<int64_t, uint64_t>> SqlitePendingPoints::weeklyPoints(int64_t userId, int64_t week) {
  return pendingValue(userId, [&](const PendingPlayer& player) -> std::optional<int64_t> {
    auto entry = findEntry(player.weeks, week, &PendingWeek::week);
    if (entry == player.weeks.end()) return std::nullopt;
    return entry->state.points;
  });
}

uint64_t SqlitePendingPoints::pendingWeeks(int64_t userId, std::vector<WeekPoints>& weeks) {
  Stripe& stripe = stripeOf(userId);
  std::lock_guard lock(stripe.mutex);
  auto player = stripe.players.find(userId);
  if (player == stripe.players.end()) return 0;
  for (const PendingWeek& week : player->second.weeks) {
    // A week still at 0 points has no row, as in the store.
    if (week.state.points > 0) weeks.push_back(WeekPoints{week.week, week.state.points});
  }
  return player->second.lastSeq;
}

void SqlitePendingPoints::applied(const std::vector<PointsRecord>& records) {
  for (const PointsRecord& record : records) {
    Stripe& stripe = stripeOf(record.userId);
    std::lock_guard lock(stripe.mutex);
    auto player = stripe.players.find(record.userId);
    if (player != stripe.players.end() && player->second.lastSeq <= record.seq) stripe.players.erase(player);
  }
}

}  // namespace peelora::server
