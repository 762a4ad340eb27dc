/*
 * Serves the point state of a player from the newest source that has it: the pending entry, then
 * the in-memory table, then the loader that reads the file. A write calls lock(), reads day() and
 * week(), logs its record and hands the result to logged(), while the Locked object holds the
 * player's stripe. applied() later drops players whose last record has reached the file. Tables
 * for a newer day or week are started by lock() and filled page by page on the filler thread. The
 * table pointers change with the whole set of stripes locked, so holding one stripe is enough to
 * read them.
 */
#include "server/store/sqlite/SqlitePendingPoints.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <limits>

#include "server/ServerLog.hpp"

namespace peelora::server {

namespace {

// Linear search by the member that field points to, so one function serves both the day and the
// week lists. Returns end() when the key is absent.
template <class Entries, class Key>
auto findEntry(Entries& entries, Key key, Key Entries::value_type::*field) {
  return std::find_if(entries.begin(), entries.end(), [&](const auto& entry) { return entry.*field == key; });
}

// The player's pending entry for key in one of their lists, or what load() reads from the file.
template <class Players, class List, class Field, class Key, class Load>
auto pendingOrLoaded(Players& players, int64_t userId, List list, Field field, Key key, Load load) {
  // The pending entry is looked at first because it may be newer than the file.
  if (auto player = players.find(userId); player != players.end()) {
    auto& entries = player->second.*list;
    auto entry = findEntry(entries, key, field);
    if (entry != entries.end()) return entry->state;
  }
  // Reached also by a player who has something pending, but for another day or week: with day 10
  // pending, a question about day 11 ends here.
  return load();
}

// Packs both parts into one number that keptValue()'s callers can unpack: 3 games with the
// challenge done give 3 * 2 + 1 = 7. A state without games or challenge gives 0, the same as a
// player without a row in a complete table.
int64_t encoded(SqlitePendingPoints::DayState state) { return state.freePlayGames * 2 + (state.challengeDone ? 1 : 0); }
int64_t encoded(SqlitePendingPoints::WeekState state) { return state.points; }

// The table's value of the player, when the table is the day's or week's.
int64_t keptValue(const std::shared_ptr<SqlitePlayerStates>& table, int64_t userId, int64_t key) {
  // A write for a day or week other than the table's gets UNKNOWN and goes on to the loader. The
  // pointer is null before the first write and after forgetTables().
  if (!table || table->key() != key) return SqlitePlayerStates::UNKNOWN;
  return table->value(userId);
}

// Account ids a page of a table's fill covers.
constexpr int64_t FILL_PAGE_IDS = 65536;

}  // namespace

// The newest keys start at the lowest value so that the first write's day and week count as newer
// and start the tables. filler_ is the last member declared, so the mutex, the queue and the flag
// its thread uses exist before the thread runs.
SqlitePendingPoints::SqlitePendingPoints(Loaders loaders)
    : loaders_(std::move(loaders)),
      newestDay_(std::numeric_limits<int64_t>::min()),
      newestWeek_(std::numeric_limits<int64_t>::min()),
      filler_([this] { fillLoop(); }) {}

SqlitePendingPoints::~SqlitePendingPoints() { stopFilling(); }

// May be called more than once: joinable() is false after the first join. The filler looks at
// stopping_ between pages, so the join can last as long as one page read or a running
// awaitApplied().
void SqlitePendingPoints::stopFilling() {
  {
    // Set under the mutex, so the filler cannot test its condition, miss the change and then sleep
    // through the notification.
    std::lock_guard lock(fillMutex_);
    stopping_ = true;
  }
  fillWake_.notify_all();
  if (filler_.joinable()) filler_.join();
}

// Locks the stripe for as long as the object lives. The thread must not ask this class for another
// lock on the stripe meanwhile, since the mutex is not recursive.
SqlitePendingPoints::Locked::Locked(SqlitePendingPoints& owner, int64_t userId, int64_t day, int64_t week)
    : owner_(owner), userId_(userId), day_(day), week_(week), lock_(owner.stripeOf(userId).mutex) {}

SqlitePendingPoints::Locked SqlitePendingPoints::lock(int64_t userId, int64_t day, int64_t week) {
  // Must come before the stripe is locked: starting a table locks the whole set of stripes, and a
  // thread already holding one of them would block on itself.
  keepNewest(day, week);
  return Locked(*this, userId, day, week);
}

SqlitePendingPoints::DayState SqlitePendingPoints::Locked::day() {
  return pendingOrLoaded(owner_.stripeOf(userId_).players, userId_, &PendingPlayer::days, &PendingDay::day, day_, [&] {
    int64_t kept = keptValue(owner_.days_, userId_, day_);
    // Undoes encoded(): 7 gives 7 >> 1 = 3 games, and its lowest bit says the challenge is done.
    if (kept != SqlitePlayerStates::UNKNOWN) return DayState{kept >> 1, (kept & 1) != 0};
    return owner_.loaders_.day(userId_, day_);
  });
}

// Same order of sources as day(); the table's number is the points themselves, so nothing is
// unpacked.
SqlitePendingPoints::WeekState SqlitePendingPoints::Locked::week() {
  return pendingOrLoaded(owner_.stripeOf(userId_).players, userId_, &PendingPlayer::weeks, &PendingWeek::week, week_,
                         [&] {
                           int64_t kept = keptValue(owner_.weeks_, userId_, week_);
                           if (kept != SqlitePlayerStates::UNKNOWN) return WeekState{kept};
                           return owner_.loaders_.week(userId_, week_);
                         });
}

// Call it while the stripe is still held from reading the state. That keeps one player's sequence
// numbers rising here and makes the next write start from this one's result.
void SqlitePendingPoints::Locked::logged(uint64_t seq, DayState dayState, WeekState weekState) {
  PendingPlayer& player = owner_.stripeOf(userId_).players[userId_];
  player.lastSeq = seq;
  auto dayEntry = findEntry(player.days, day_, &PendingDay::day);
  // A player can have several days pending at once, for instance when writes for two days are
  // logged before the first is applied.
  if (dayEntry == player.days.end()) {
    player.days.push_back({day_, dayState});
  } else {
    dayEntry->state = dayState;
  }
  auto weekEntry = findEntry(player.weeks, week_, &PendingWeek::week);
  if (weekEntry == player.weeks.end()) {
    player.weeks.push_back({week_, weekState});
  } else {
    weekEntry->state = weekState;
  }
  // The key is compared again because another thread may have started a newer table, or
  // forgetTables() may have dropped this one, between keepNewest() and the locking of the stripe.
  // The pending entry then carries the state alone.
  if (owner_.days_ && owner_.days_->key() == day_) owner_.days_->set(userId_, encoded(dayState));
  if (owner_.weeks_ && owner_.weeks_->key() == week_) owner_.weeks_->set(userId_, encoded(weekState));
}

uint64_t SqlitePendingPoints::Locked::lastSeq() const {
  auto& players = owner_.stripeOf(userId_).players;
  auto player = players.find(userId_);
  return player == players.end() ? 0 : player->second.lastSeq;
}

// Empty both when the player has nothing pending and when read finds no entry for the day or week
// asked for. The number returned is that of the player's last record, which can be later than the
// one that set the value: a day set by record 10 comes with 12 if record 12 touched another day.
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

// Looks at pending entries alone, not at the tables; an empty result says nothing about what the
// file holds.
std::optional<std::pair<int64_t, uint64_t>> SqlitePendingPoints::freePlayGames(int64_t userId, int64_t day) {
  return pendingValue(userId, [&](const PendingPlayer& player) -> std::optional<int64_t> {
    auto entry = findEntry(player.days, day, &PendingDay::day);
    if (entry == player.days.end()) return std::nullopt;
    return entry->state.freePlayGames;
  });
}

// A pending week with 0 points is returned as 0, unlike in pendingWeeks(), which leaves it out.
std::optional<std::pair<int64_t, uint64_t>> SqlitePendingPoints::weeklyPoints(int64_t userId, int64_t week) {
  return pendingValue(userId, [&](const PendingPlayer& player) -> std::optional<int64_t> {
    auto entry = findEntry(player.weeks, week, &PendingWeek::week);
    if (entry == player.weeks.end()) return std::nullopt;
    return entry->state.points;
  });
}

// Appends to weeks without clearing it. The sequence number is returned even when no week was
// added.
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

// Call after the commit: dropping a player earlier would let reads fall back to a file that lacks
// the records.
void SqlitePendingPoints::applied(const std::vector<PointsRecord>& records) {
  for (const PointsRecord& record : records) {
    Stripe& stripe = stripeOf(record.userId);
    std::lock_guard lock(stripe.mutex);
    auto player = stripe.players.find(record.userId);
    // With lastSeq 9 and a batch holding the player's records 5 and 9, record 5 leaves the entry
    // and 9 erases it. Had record 12 been logged meanwhile, the whole entry would stay until 12 is
    // applied.
    if (player != stripe.players.end() && player->second.lastSeq <= record.seq) stripe.players.erase(player);
  }
}

// Resetting the newest keys as well makes the next lock() start fresh tables even for the same day
// and week. A fill still running for an old table sees that the pointer has changed and gives up
// at its next page.
void SqlitePendingPoints::forgetTables() {
  replaceTables([&] {
    days_.reset();
    weeks_.reset();
    newestDay_ = std::numeric_limits<int64_t>::min();
    newestWeek_ = std::numeric_limits<int64_t>::min();
    return false;
  });
}

void SqlitePendingPoints::keepNewest(int64_t day, int64_t week) {
  // Spares most writes the locking of the stripes. A stale low value merely leads to the slower
  // path, where both keys are compared again under the locks.
  if (day <= newestDay_.load(std::memory_order_relaxed) && week <= newestWeek_.load(std::memory_order_relaxed)) return;
  std::vector<std::pair<Table, std::shared_ptr<SqlitePlayerStates>>> started;
  replaceTables([&] {
    // Another thread may have started this day while the locks were being collected. Day and week
    // are replaced independently, since a new day often falls in the same week.
    if (day > newestDay_) {
      newestDay_ = day;
      days_ = std::make_shared<SqlitePlayerStates>(day);
      started.emplace_back(&SqlitePendingPoints::days_, days_);
    }
    if (week > newestWeek_) {
      newestWeek_ = week;
      weeks_ = std::make_shared<SqlitePlayerStates>(week);
      started.emplace_back(&SqlitePendingPoints::weeks_, weeks_);
    }
    return !started.empty();
  });
  if (started.empty()) return;
  {
    // Queued after the stripes are released, so fillMutex_ is not taken while holding them.
    std::lock_guard lock(fillMutex_);
    fills_.insert(fills_.end(), started.begin(), started.end());
  }
  fillWake_.notify_one();
}

template <class Replace>
bool SqlitePendingPoints::replaceTables(Replace replace) {
  // Every write logged under the old tables has its record appended once these locks are held.
  std::vector<std::unique_lock<std::mutex>> locks;
  locks.reserve(STRIPES);
  // Locked in array order, so two threads replacing tables cannot block each other. The locks are
  // let go after replace() has returned.
  for (Stripe& stripe : stripes_) locks.emplace_back(stripe.mutex);
  return replace();
}

void SqlitePendingPoints::fillLoop() {
  std::unique_lock lock(fillMutex_);
  while (true) {
    // A stop takes precedence over queued tables, which are then left unfilled.
    fillWake_.wait(lock, [&] { return stopping_ || !fills_.empty(); });
    if (stopping_) return;
    // Named apart rather than bound together: the lambdas below capture them.
    Table table = fills_.front().first;
    std::shared_ptr<SqlitePlayerStates> states = fills_.front().second;
    fills_.pop_front();
    // Released during the fill, because keepNewest() needs this mutex to queue a table and
    // stopFilling() needs it to ask for the end.
    lock.unlock();
    try {
      // The member pointer tells which table this is, and so which loader supplies its rows.
      if (table == &SqlitePendingPoints::days_) {
        fill(table, states, [&](int64_t from, int64_t to) { return loaders_.dayRows(states->key(), from, to); });
      } else {
        fill(table, states, [&](int64_t from, int64_t to) { return loaders_.weekRows(states->key(), from, to); });
      }
    } catch (const std::exception& error) {
      // The players it does not know are read from the file, as before it.
      ServerLog::warning(std::string("points: the players' states were not read in: ") + error.what());
    }
    lock.lock();
  }
}

template <class Rows>
void SqlitePendingPoints::fill(Table table, const std::shared_ptr<SqlitePlayerStates>& states, Rows rows) {
  // From here on the file holds every record logged before the table started, and the writes
  // since keep the table: a player without a value has the file's rows for good.
  auto started = std::chrono::steady_clock::now();
  // Must precede the first read: a record logged before the table started would otherwise be
  // missing from both the rows and the table, and its player would count as 0 once complete.
  loaders_.awaitApplied();
  int64_t lastUserId = std::min(loaders_.lastUserId(), SqlitePlayerStates::MAX_USER_ID);
  // Pages are half-open ranges: with a last id of 100000 they are 0 to 65535 and 65536 to 131071.
  // Accounts with higher ids created later get their values from their own writes.
  for (int64_t from = 0; from <= lastUserId; from += FILL_PAGE_IDS) {
    {
      std::lock_guard lock(fillMutex_);
      if (stopping_) return;
    }
    {
      // One stripe is enough to read the pointer, as replaceTables() needs this one too.
      std::lock_guard lock(stripes_[0].mutex);
      if ((this->*table) != states) return;  // a newer day or week took its place
    }
    // Read with no stripe locked: a write holding one may wait for a reader.
    for (const auto& [userId, state] : rows(from, from + FILL_PAGE_IDS)) {
      std::lock_guard lock(stripeOf(userId).mutex);
      // A value already there came from a write made since the table started, and the row just
      // read may be older.
      states->setIfUnknown(userId, encoded(state));
    }
  }
  // Reached only after the last page: from now on a missing value is read as 0 instead of being
  // looked up in the file.
  states->markComplete();
  std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.1f", took.count());
  ServerLog::info(std::string("points: every player's ") + (table == &SqlitePendingPoints::days_ ? "day " : "week ") +
                  std::to_string(states->key()) + " read in " + seconds + " s");
}

}  // namespace peelora::server
