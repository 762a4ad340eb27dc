/*
 * Keeps accounts, weekly points, daily challenges and config values in one SQLite file. Most
 * writes run as functions on the single writer connection, while reads borrow a connection from a
 * pool. Points earned in play take another path: they are decided against state in memory,
 * appended to a log, answered once the log is durable and carried into the tables later. Reads of
 * one player's points therefore ask the pending state before the file, and reads across many
 * players go through pointsReader, which first waits for the log to be applied.
 */
#include "server/store/sqlite/SqliteStore.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

#include "server/ServerLog.hpp"
#include "server/domain/UserNames.hpp"
#include "server/store/StoreError.hpp"
#include "server/store/sqlite/SqlitePageCache.hpp"
#include "server/store/sqlite/SqliteSchema.hpp"

namespace peelora::server {

namespace {

// Reads by position, so the column order of USER_BY_DEVICE must change together with this
// function. The statement must stand on a row.
UserRecord readUser(const SqliteStatement& row) {
  UserRecord user;
  user.id = row.columnInt(0);
  user.deviceId = row.columnText(1);
  user.username = row.columnText(2);
  user.isPremium = row.columnBool(3);
  user.createdAtMillis = row.columnInt(4);
  return user;
}

const std::string USER_BY_DEVICE =
    "SELECT id, device_id, username, is_premium, created_at FROM users WHERE device_id = ?1";

// Takes the connection as a parameter so that createUser can repeat the lookup on the writer
// connection, inside its own write, where no other insert can slip in between.
std::optional<UserRecord> findUser(SqliteConnection& connection, const std::string& deviceId) {
  SqliteStatement statement = connection.statement(USER_BY_DEVICE);
  statement.bind(1, deviceId);
  if (!statement.step()) return std::nullopt;
  return readUser(statement);
}

// A player without a row for the week has no points yet, which reads as 0.
int64_t weeklyPointsOn(SqliteConnection& connection, int64_t userId, int64_t week) {
  SqliteStatement statement =
      connection.statement("SELECT points FROM weekly_points WHERE week = ?1 AND user_id = ?2");
  statement.bind(1, week).bind(2, userId);
  return statement.step() ? statement.columnInt(0) : 0;
}

int64_t freePlayGames(SqliteConnection& connection, int64_t userId, int64_t day) {
  SqliteStatement statement = connection.statement("SELECT games FROM free_play_days WHERE user_id = ?1 AND day = ?2");
  statement.bind(1, userId).bind(2, day);
  return statement.step() ? statement.columnInt(0) : 0;
}

}  // namespace

namespace {

// Reads errno, so it must be called before another system call can change it; flushFile takes the
// text before it closes the file.
std::string systemError() { return std::strerror(errno); }

// Pages beyond the full caches: the checkpointer's connection (it copies frames without its
// cache) and the few a cache takes past its size while all its pages are in use.
constexpr size_t SPARE_CACHE_PAGES = 256;

// 0 asks for a default: one reader per hardware thread, but at least 4, which also covers a
// platform that reports 0 threads. So 0 gives 4 on a machine with 2 threads and 16 on one with 16,
// while an explicit 1 stays 1.
size_t readerCount(size_t readers) {
  return readers > 0 ? readers : std::max<size_t>(4, std::thread::hardware_concurrency());
}

// An existing file's data to disk; a missing file is nothing to flush.
void flushFile(const std::string& path) {
  int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0 && errno == ENOENT) return;
  if (fd < 0 || fdatasync(fd) != 0) {
    std::string reason = systemError();
    if (fd >= 0) close(fd);
    throw StoreError("cannot flush " + path + ": " + reason);
  }
  close(fd);
}

// Both values come from subqueries in a SELECT without FROM, which yields one row even for a
// player unknown on that day. The missing count is then NULL, which columnInt reads as 0, and
// EXISTS gives 0 for false.
SqlitePendingPoints::DayState dayStateOf(SqliteConnection& connection, int64_t userId, int64_t day) {
  SqliteStatement statement = connection.statement(
      "SELECT (SELECT games FROM free_play_days WHERE user_id = ?1 AND day = ?2), "
      "EXISTS (SELECT 1 FROM challenge_points WHERE user_id = ?1 AND day = ?2)");
  statement.bind(1, userId).bind(2, day);
  if (!statement.step()) throw StoreError("the day's games were not read");
  return SqlitePendingPoints::DayState{statement.columnInt(0), statement.columnBool(1)};
}

// The day's rows of the players from <= id < to, in id order.
std::vector<std::pair<int64_t, SqlitePendingPoints::DayState>> dayRowsOf(SqliteConnection& connection, int64_t day,
                                                                         int64_t from, int64_t to) {
  std::vector<std::pair<int64_t, SqlitePendingPoints::DayState>> rows;
  SqliteStatement games = connection.statement(
      "SELECT user_id, games FROM free_play_days WHERE day = ?1 AND user_id >= ?2 AND user_id < ?3 ORDER BY user_id");
  games.bind(1, day).bind(2, from).bind(3, to);
  while (games.step()) rows.push_back({games.columnInt(0), {games.columnInt(1), false}});
  SqliteStatement challenges = connection.statement(
      "SELECT user_id FROM challenge_points WHERE day = ?1 AND user_id >= ?2 AND user_id < ?3 ORDER BY user_id");
  challenges.bind(1, day).bind(2, from).bind(3, to);
  // Marks the end of the part sorted by id that came from free_play_days. Players who only did the
  // challenge are appended behind it, so the binary search below must not reach past this point.
  size_t gamesEnd = rows.size();
  auto row = rows.begin();
  while (challenges.step()) {
    int64_t userId = challenges.columnInt(0);
    // Both queries ascend by id, so each search starts where the last one ended. With games for
    // players 3 and 7 and challenges for 5 and 7, the search for 5 stops at 7 and appends a new
    // row, and the search for 7 starts there and marks the existing one.
    row = std::lower_bound(row, rows.begin() + gamesEnd, userId,
                           [](const auto& entry, int64_t id) { return entry.first < id; });
    if (row != rows.begin() + gamesEnd && row->first == userId) {
      row->second.challengeDone = true;
    } else {
      // push_back may move the vector's storage and invalidate the iterator, so the position is
      // kept as an index and turned back into an iterator afterwards.
      size_t at = row - rows.begin();
      rows.push_back({userId, {0, true}});
      row = rows.begin() + at;
    }
  }
  return rows;
}

}  // namespace

// The functions through which the pending points read what they need from the file: one player's
// day, one player's week, a wait until the log is applied, the highest user id, and the day and
// week rows of an id range. They are given by position, so their order must match Loaders. The
// wait calls pointsReader only for its effect and gives the lease straight back. The ranges
// include from and exclude to, so neighbouring ranges do not overlap.
SqlitePendingPoints::Loaders SqliteStore::pendingLoaders() {
  return {[this](int64_t userId, int64_t day) {
            auto reader = readers_.acquire();
            return dayStateOf(*reader, userId, day);
          },
          [this](int64_t userId, int64_t week) {
            auto reader = readers_.acquire();
            return SqlitePendingPoints::WeekState{weeklyPointsOn(*reader, userId, week)};
          },
          [this] { pointsReader(); },
          [this] {
            auto reader = readers_.acquire();
            // max over an empty table is NULL; coalesce turns it into 0.
            SqliteStatement statement = reader->statement("SELECT coalesce(max(id), 0) FROM users");
            return statement.step() ? statement.columnInt(0) : 0;
          },
          [this](int64_t day, int64_t from, int64_t to) {
            auto reader = readers_.acquire();
            return dayRowsOf(*reader, day, from, to);
          },
          [this](int64_t week, int64_t from, int64_t to) {
            auto reader = readers_.acquire();
            SqliteStatement statement = reader->statement(
                "SELECT user_id, points FROM weekly_points WHERE week = ?1 AND user_id >= ?2 AND user_id < ?3");
            statement.bind(1, week).bind(2, from).bind(3, to);
            std::vector<std::pair<int64_t, SqlitePendingPoints::WeekState>> rows;
            while (statement.step()) rows.push_back({statement.columnInt(0), {statement.columnInt(1)}});
            return rows;
          }};
}

namespace {

// The record holds the points of the game and also the totals that resulted from it. The points
// are kept even when outcome.added is false, so a reader of the record must look at added before
// counting them.
PointsRecord pointsRecord(PointsRecord::Kind kind, int64_t userId, int64_t day, int64_t week, int64_t points,
                          int64_t nowMillis, const PointsOutcome& outcome) {
  PointsRecord record;
  record.kind = kind;
  record.added = outcome.added;
  record.userId = userId;
  record.day = day;
  record.week = week;
  record.points = points;
  record.atMillis = nowMillis;
  record.freePlayCount = outcome.freePlayCount;
  record.weeklyPoints = outcome.weeklyPoints;
  return record;
}

}  // namespace

// Sizes the shared page memory for one writer, the readers and the spare pages. It uses the same
// readerCount as the constructor, so the same argument, 0 included, must be passed to both or the
// reserve will not fit the connections opened.
void SqliteStore::reservePageCaches(size_t readers) {
  SqlitePageCache::install(SqlitePageCache::pagesOf(SqliteConnection::WRITER_CACHE_KIB) +
                           readerCount(readers) * SqlitePageCache::pagesOf(SqliteConnection::READER_CACHE_KIB) +
                           SPARE_CACHE_PAGES);
}

// The order matters: openWriter migrates the file and creates the checkpointer that the callback
// below uses, and openPointsLog replays logged points on the bare connection before SqliteWriter
// takes it over. The applier passed on is null when another process holds the points log.
SqliteStore::SqliteStore(const std::string& path, size_t readers)
    : path_(path), readers_(path, readerCount(readers)), pending_(pendingLoaders()) {
  std::unique_ptr<SqliteConnection> writer = openWriter(path);
  openPointsLog(*writer);
  writer_ = std::make_unique<SqliteWriter>(
      std::move(writer), path + "-wal",
      [this](SqliteConnection& connection) { checkpointer_->finishBetweenWrites(connection); }, applier_.get());
  // The writer looks at the log now and then by itself; it is woken when a batch is full.
  if (pointsLog_) {
    // Compared for equality, so the writer is woken by the append that reaches the threshold and
    // not again by each one after it.
    pointsLog_->onAppend([writer = writer_.get()](size_t unapplied) {
      if (unapplied == SqlitePointsApplier::MIN_RECORDS_PER_TRANSACTION) writer->feedGrew();
    });
  }
}

// The tables' filling thread reads through the log, the writer and the readers: it stops first.
SqliteStore::~SqliteStore() { pending_.stopFilling(); }

// Besides returning the connection, this sets checkpointer_, which the writer's callback in the
// constructor relies on.
std::unique_ptr<SqliteConnection> SqliteStore::openWriter(const std::string& path) {
  auto connection = std::make_unique<SqliteConnection>(path, false);
  connection->exec("PRAGMA journal_mode=WAL");
  // NORMAL: a commit does not flush the write-ahead log itself; SqliteWriter flushes it before
  // it answers, beside the next batch, so an answered write survives a power cut. Point writes
  // are made durable by their own log before they reach this connection.
  connection->exec("PRAGMA synchronous=NORMAL");
  SqliteSchema::migrate(*connection);
  // SQLite no longer checkpoints by itself during a commit. The growth of the write-ahead log is
  // reported to the checkpointer instead, and the writer lets it finish between writes.
  connection->exec("PRAGMA wal_autocheckpoint=0");
  checkpointer_ = std::make_unique<SqliteCheckpointer>(path);
  connection->onWalCommit([checkpointer = checkpointer_.get()](int pages) { checkpointer->walGrew(pages); });
  return connection;
}

// Takes the points log for this process and brings the file up to date with it before anything is
// served. If another process holds the lock, pointsLog_ and applier_ stay null: point writes then
// throw in logPointWrite, while pointsReader skips its wait and reads the file as it is.
void SqliteStore::openPointsLog(SqliteConnection& writer) {
  int lockFile = -1;
  if (!SqlitePointsLog::lock(path_, lockFile)) {
    ServerLog::warning("points log of " + path_ + " is held by another process: this one does not write points");
    return;
  }
  try {
    uint64_t applied = SqlitePointsApplier::appliedSeq(writer);
    SqlitePointsLog::Recovered recovered = SqlitePointsLog::recover(path_, applied);
    // Replays in bounded transactions. If the limit were 1000, 2500 records would go in as 0 to
    // 1000, 1000 to 2000 and 2000 to 2500.
    for (size_t from = 0; from < recovered.records.size(); from += SqlitePointsApplier::MAX_RECORDS_PER_TRANSACTION) {
      size_t to = std::min(recovered.records.size(), from + SqlitePointsApplier::MAX_RECORDS_PER_TRANSACTION);
      writer.exec("BEGIN IMMEDIATE");
      try {
        SqlitePointsApplier::write(writer, {recovered.records.begin() + from, recovered.records.begin() + to});
        writer.exec("COMMIT");
      } catch (...) {
        // Only the failing batch is undone; batches committed before it stay in the file. The
        // exception goes on to the outer catch, so the store does not open with part of the log
        // missing.
        writer.exec("ROLLBACK");
        throw;
      }
    }
    if (!recovered.records.empty()) {
      ServerLog::info("points log: " + std::to_string(recovered.records.size()) + " writes applied to " + path_);
    }
    // The old segments go next: what they hold must be on disk in the file first.
    flushFile(path_ + "-wal");
    // A committed page may sit in the write-ahead log or, after a checkpoint, in the main file, so
    // both are flushed.
    flushFile(path_);
    // New numbers start above both what the file has applied and what the log last held, so none
    // is used twice. With 120 applied and 135 last in the log the next is 136; with 120 applied
    // and a lastSeq of 0 it is 121.
    pointsLog_ = std::make_unique<SqlitePointsLog>(path_, std::max(applied, recovered.lastSeq) + 1, lockFile);
  } catch (...) {
    // Closing the descriptor gives up the lock, so a failed start does not keep the points log
    // from other processes.
    close(lockFile);
    throw;
  }
  applier_ = std::make_unique<SqlitePointsApplier>(*pointsLog_, pending_, path_ + "-wal");
}

std::string SqliteStore::describe() const { return "sqlite:" + path_; }

int SqliteStore::schemaVersion() {
  auto reader = readers_.acquire();
  return SqliteSchema::version(*reader);
}

std::optional<UserRecord> SqliteStore::userByDeviceId(const std::string& deviceId) {
  auto reader = readers_.acquire();
  return findUser(*reader, deviceId);
}

// Checks the device before the name, so a repeated request from the same device gets its existing
// account back and not NAME_TAKEN for its own name. The three outcomes are decided inside one
// write.
CreateUserResult SqliteStore::createUser(const std::string& deviceId, const std::string& username,
                                         const UserNameKeys& name, int64_t nowMillis) {
  return writer_->write([&](SqliteConnection& connection) {
    if (auto existing = findUser(connection, deviceId)) {
      return CreateUserResult{CreateUserOutcome::DEVICE_HAS_ACCOUNT, existing};
    }
    {
      // The one writer makes the check and the insert atomic.
      SqliteStatement taken =
          connection.statement("SELECT 1 FROM users WHERE username_key = ?1 OR name_skeleton = ?2");
      // A match on either column refuses the name: an equal key or an equal skeleton is enough,
      // even if the other differs.
      taken.bind(1, name.key).bind(2, name.skeleton);
      if (taken.step()) return CreateUserResult{CreateUserOutcome::NAME_TAKEN, std::nullopt};
    }
    SqliteStatement insert = connection.statement(
        "INSERT INTO users (device_id, username, username_key, name_skeleton, is_premium, created_at) "
        "VALUES (?1, ?2, ?3, ?4, 0, ?5)");
    insert.bind(1, deviceId).bind(2, username).bind(3, name.key).bind(4, name.skeleton).bind(5, nowMillis);
    insert.run();
    // The record is put together from the inputs and the new row id without reading the row back,
    // so its false for premium must stay in step with the 0 in the INSERT. The id must be taken
    // before another insert on this connection.
    UserRecord user{connection.lastInsertId(), deviceId, username, false, nowMillis};
    return CreateUserResult{CreateUserOutcome::CREATED, user};
  });
}

int64_t SqliteStore::userCount() {
  auto reader = readers_.acquire();
  SqliteStatement statement = reader->statement("SELECT COUNT(*) FROM users");
  return statement.step() ? statement.columnInt(0) : 0;
}

// Pages through the accounts by id: the caller passes the last id it received to get the next
// page, and an empty result means there are no more. Players without points in the week are
// returned with 0.
std::vector<KnownPlayer> SqliteStore::playersAfter(int64_t afterUserId, int64_t week, int limit) {
  auto reader = pointsReader();
  SqliteStatement users =
      reader->statement("SELECT id, device_id FROM users WHERE id > ?1 ORDER BY id LIMIT ?2");
  users.bind(1, afterUserId).bind(2, int64_t{limit});
  std::vector<KnownPlayer> players;
  while (users.step()) players.push_back(KnownPlayer{users.columnInt(0), users.columnText(1), 0});
  if (players.empty()) return players;
  // The week's points of the same ids in their key's order, merged in: a join would look each
  // player up in the week's rows alone, five times slower over a million accounts.
  SqliteStatement points = reader->statement(
      "SELECT user_id, points FROM weekly_points WHERE week = ?1 AND user_id > ?2 AND user_id <= ?3 ORDER BY user_id");
  // The last id of the page bounds the second query, so it reads points for this page only.
  points.bind(1, week).bind(2, afterUserId).bind(3, players.back().id);
  auto player = players.begin();
  // Both lists ascend by id, so one pass is enough. For a page of players 11, 12 and 15 and points
  // rows for 12 and 15, the cursor skips 11, which keeps its 0, and fills in the other two. A row
  // whose id is not on the page changes nothing.
  while (points.step()) {
    int64_t userId = points.columnInt(0);
    while (player != players.end() && player->id < userId) ++player;
    if (player != players.end() && player->id == userId) player->weeklyPoints = points.columnInt(1);
  }
  return players;
}

// Writes accounts and points straight into the tables in a single write, past the points log.
// Nothing here looks for existing names or devices first, unlike createUser.
void SqliteStore::seedPlayers(const std::vector<SeedPlayer>& players) {
  writer_->write([&](SqliteConnection& connection) {
    for (const SeedPlayer& player : players) {
      SqliteStatement insert = connection.statement(
          "INSERT INTO users (device_id, username, username_key, name_skeleton, is_premium, created_at) "
          "VALUES (?1, ?2, ?3, ?4, 0, ?5)");
      insert.bind(1, player.deviceId)
          .bind(2, player.username)
          .bind(3, player.usernameKey)
          .bind(4, UserNames::skeleton(player.username))
          .bind(5, player.reachedAtMillis);
      insert.run();
      // A player without points gets an account but no weekly row, which the readers treat as 0.
      if (player.points <= 0) continue;
      SqliteStatement points = connection.statement(
          "INSERT INTO weekly_points (week, user_id, points, reached_at) VALUES (?1, ?2, ?3, ?4)");
      // lastInsertId still means the account inserted above, because this value is bound before
      // the points insert runs.
      points.bind(1, player.week).bind(2, connection.lastInsertId()).bind(3, player.points).bind(4, player.reachedAtMillis);
      points.run();
    }
  });
  // The seeded points are in the file but in none of the writes kept in memory.
  pending_.forgetTables();
}

// Equal points are ordered by who reached them first, then by the smaller id, so the ranking is
// the same on each call. Scores of 50 reached at 1000, 50 reached at 900 and 70 come out as 70,
// then the 50 of 900, then the 50 of 1000.
std::vector<RankedPlayer> SqliteStore::weeklyTop(int64_t week, int limit) {
  auto reader = pointsReader();
  // CROSS JOIN keeps weekly_points outermost, walking its rank index in order and stopping at the limit.
  SqliteStatement statement = reader->statement(
      "SELECT w.user_id, u.username, u.is_premium, w.points, w.reached_at "
      "FROM weekly_points w CROSS JOIN users u ON u.id = w.user_id "
      "WHERE w.week = ?1 ORDER BY w.points DESC, w.reached_at, w.user_id LIMIT ?2");
  statement.bind(1, week).bind(2, int64_t{limit});
  std::vector<RankedPlayer> players;
  while (statement.step()) {
    players.push_back(RankedPlayer{statement.columnInt(0), statement.columnText(1), statement.columnBool(2),
                                   statement.columnInt(3), statement.columnInt(4)});
  }
  return players;
}

// Asks the pending state first and falls back to the file. The other order could miss points: a
// write made after the file was read might not be there yet.
int64_t SqliteStore::weeklyPoints(int64_t userId, int64_t week) {
  if (auto pending = pending_.weeklyPoints(userId, week)) {
    // The pending value may rest on a write that is not on disk yet. Waiting for its sequence
    // number keeps a total from being shown that a power cut could take back.
    pointsLog_->awaitDurable(pending->second);
    return pending->first;
  }
  auto reader = readers_.acquire();
  return weeklyPointsOn(*reader, userId, week);
}

// Merges each player's stored weeks with those still pending, newest week first. A player without
// points gets an empty list. Each id should be passed once, as a repeated one adds its stored
// weeks to the same list again.
std::map<int64_t, std::vector<WeekPoints>> SqliteStore::weeklyHistory(const std::vector<int64_t>& userIds) {
  std::map<int64_t, std::vector<WeekPoints>> history;
  for (int64_t userId : userIds) {
    // The pending weeks first: a week applied meanwhile is then in the file. Points only grow, so
    // of the two values of a week the larger is the newer.
    std::vector<WeekPoints> pending;
    uint64_t seq = pending_.pendingWeeks(userId, pending);
    std::vector<WeekPoints>& weeks = history[userId];
    {
      auto reader = readers_.acquire();
      SqliteStatement statement =
          reader->statement("SELECT week, points FROM weekly_points WHERE user_id = ?1 ORDER BY week DESC");
      statement.bind(1, userId);
      while (statement.step()) weeks.push_back(WeekPoints{statement.columnInt(0), statement.columnInt(1)});
    }
    // 0 means the player has no pending write, and the query has already sorted the stored weeks.
    if (seq == 0) continue;
    pointsLog_->awaitDurable(seq);
    for (const WeekPoints& week : pending) {
      // If the file has week 12 with 40 points and week 11 with 30, and week 13 with 5 and week 12
      // with 55 are pending, the result is 13 with 5, 12 with 55 and 11 with 30. Added weeks land
      // at the end, hence the sort below.
      auto stored = std::find_if(weeks.begin(), weeks.end(), [&](const WeekPoints& w) { return w.week == week.week; });
      if (stored == weeks.end()) {
        weeks.push_back(week);
      } else {
        stored->points = std::max(stored->points, week.points);
      }
    }
    std::sort(weeks.begin(), weeks.end(), [](const WeekPoints& a, const WeekPoints& b) { return a.week > b.week; });
  }
  return history;
}

// The common path of both kinds of point write. decide receives the player's day and week state,
// changes them and returns the record to log, or nothing to refuse. The result is the sequence
// number the caller must see durable before it answers; this function does not wait for that
// itself.
template <class Decide>
uint64_t SqliteStore::logPointWrite(int64_t userId, int64_t day, int64_t week, Decide decide) {
  if (!pointsLog_) throw StoreError("the points of " + path_ + " are written by another process");
  // Waits for room before the player is locked, so that a full log does not hold up others who
  // need that player's state.
  pointsLog_->awaitRoom();
  SqlitePendingPoints::Locked player = pending_.lock(userId, day, week);
  // These are copies. What decide changes reaches the shared state only through logged below, so a
  // refusal or a failed append leaves the player as before.
  SqlitePendingPoints::DayState dayState = player.day();
  SqlitePendingPoints::WeekState weekState = player.week();
  std::optional<PointsRecord> record = decide(dayState, weekState);
  // Refused: nothing changes, but the answer rests on the player's pending writes.
  if (!record) return player.lastSeq();
  // Append and logged run under the same player lock, so two writes of one player get their
  // numbers in the order in which their states build on each other.
  uint64_t seq = pointsLog_->append(*record);
  player.logged(seq, dayState, weekState);
  return seq;
}

SqliteStore::Logged SqliteStore::logFreePlayGame(int64_t userId, int64_t day, int64_t week, int64_t points,
                                                 int64_t countedGamesPerDay, int64_t nowMillis) {
  Logged logged;
  PointsOutcome& outcome = logged.outcome;
  logged.seq = logPointWrite(userId, day, week, [&](auto& dayState, auto& weekState) {
    // The count rises for games beyond the daily limit too, and these are logged as well; they
    // just earn nothing. With 3 counted games a day, 10 points a game and 20 points so far, the
    // third game gives count 3 and 30 points, while the fourth gives count 4, added false and
    // still 30.
    outcome.freePlayCount = ++dayState.freePlayGames;
    outcome.added = outcome.freePlayCount <= countedGamesPerDay;
    if (outcome.added && points > 0) weekState.points += points;
    outcome.weeklyPoints = weekState.points;
    return std::optional(
        pointsRecord(PointsRecord::Kind::FREE_PLAY, userId, day, week, points, nowMillis, outcome));
  });
  return logged;
}

SqliteStore::Logged SqliteStore::logChallengePoints(int64_t userId, int64_t day, int64_t week, int64_t points,
                                                    int64_t nowMillis) {
  Logged logged;
  PointsOutcome& outcome = logged.outcome;
  // Points count once a day. With 20 points in the week, a first challenge worth 50 gives 70; a
  // second one that day returns nullopt, logs nothing and reports added false with 70. The outcome
  // is filled in before the refusal, so the caller gets the current totals either way. A challenge
  // worth 0 points still uses up the day.
  logged.seq = logPointWrite(userId, day, week, [&](auto& dayState, auto& weekState) -> std::optional<PointsRecord> {
    outcome.freePlayCount = dayState.freePlayGames;
    outcome.added = !dayState.challengeDone;
    if (outcome.added) {
      dayState.challengeDone = true;
      if (points > 0) weekState.points += points;
    }
    outcome.weeklyPoints = weekState.points;
    if (!outcome.added) return std::nullopt;
    return pointsRecord(PointsRecord::Kind::CHALLENGE, userId, day, week, points, nowMillis, outcome);
  });
  return logged;
}

PointsOutcome SqliteStore::addFreePlayGame(int64_t userId, int64_t day, int64_t week, int64_t points,
                                           int64_t countedGamesPerDay, int64_t nowMillis) {
  Logged logged = logFreePlayGame(userId, day, week, points, countedGamesPerDay, nowMillis);
  pointsLog_->awaitDurable(logged.seq);
  return logged.outcome;
}

PointsOutcome SqliteStore::addChallengePoints(int64_t userId, int64_t day, int64_t week, int64_t points,
                                              int64_t nowMillis) {
  Logged logged = logChallengePoints(userId, day, week, points, nowMillis);
  // A refused challenge logs nothing of its own and returns the player's last pending number, and
  // 0 leaves nothing to wait for. Free play needs no such check, as it logs each game.
  if (logged.seq > 0) pointsLog_->awaitDurable(logged.seq);
  return logged.outcome;
}

// Runs the log step at once and leaves the answer to the log, so the caller does not wait for the
// disk. If the step throws, written is called right here on the caller's thread with the
// exception, and nothing is thrown to the caller.
template <class Log>
void SqliteStore::answerWhenDurable(PointsWritten written, Log log) {
  Logged logged;
  try {
    logged = log();
  } catch (...) {
    return written(logged.outcome, std::current_exception());
  }
  pointsLog_->whenDurable(logged.seq, [written = std::move(written), outcome = logged.outcome](std::exception_ptr failure) {
    written(outcome, failure);
  });
}

void SqliteStore::addFreePlayGameLater(int64_t userId, int64_t day, int64_t week, int64_t points,
                                       int64_t countedGamesPerDay, int64_t nowMillis, PointsWritten written) {
  // Capturing by reference works because answerWhenDurable calls this lambda before it returns;
  // only written and the outcome are kept for later.
  answerWhenDurable(std::move(written), [&] { return logFreePlayGame(userId, day, week, points, countedGamesPerDay, nowMillis); });
}

void SqliteStore::addChallengePointsLater(int64_t userId, int64_t day, int64_t week, int64_t points,
                                          int64_t nowMillis, PointsWritten written) {
  answerWhenDurable(std::move(written), [&] { return logChallengePoints(userId, day, week, points, nowMillis); });
}

// Follows the same order as weeklyPoints: the pending count first, once its write is durable, and
// the file only when nothing is pending.
int64_t SqliteStore::freePlayCount(int64_t userId, int64_t day) {
  if (auto pending = pending_.freePlayGames(userId, day)) {
    pointsLog_->awaitDurable(pending->second);
    return pending->first;
  }
  auto reader = readers_.acquire();
  return freePlayGames(*reader, userId, day);
}

// Gives a reader whose queries see the points logged before the call. It waits until they are
// durable, tells the applier to hurry, wakes the writer and waits until they are applied. The
// connection is borrowed last, so none is kept from other readers during the wait. This costs far
// more than a plain acquire, so it is meant for queries across many players.
SqliteReaderPool::Lease SqliteStore::pointsReader() {
  if (pointsLog_) {
    pointsLog_->awaitDurable(pointsLog_->appendedSeq());
    applier_->hurry();
    writer_->feedGrew();
    pointsLog_->awaitAppliedNow();
  }
  return readers_.acquire();
}

// True only for the call that stores the row. A repeat for the same user and version hits the
// conflict, changes 0 rows and returns false; another version counts anew.
bool SqliteStore::markChallengeDone(int64_t userId, int64_t challengeVersion, int64_t nowMillis) {
  return writer_->write([&](SqliteConnection& connection) {
    SqliteStatement statement = connection.statement(
        "INSERT INTO challenge_done (user_id, version, done_at) VALUES (?1, ?2, ?3) "
        "ON CONFLICT (user_id, version) DO NOTHING");
    statement.bind(1, userId).bind(2, challengeVersion).bind(3, nowMillis);
    statement.run();
    return connection.changes() == 1;
  });
}

bool SqliteStore::isChallengeDone(int64_t userId, int64_t challengeVersion) {
  auto reader = readers_.acquire();
  SqliteStatement statement =
      reader->statement("SELECT 1 FROM challenge_done WHERE user_id = ?1 AND version = ?2");
  statement.bind(1, userId).bind(2, challengeVersion);
  return statement.step();
}

// The first proposal stored for a day wins, and later callers get that one back. If one caller
// stores pictures 4 and 9 and another then proposes 7, the second also receives 4 and 9.
std::vector<int64_t> SqliteStore::fixDailyChallenge(int64_t day, const std::vector<int64_t>& proposedPictureIds) {
  auto stored = [day](SqliteConnection& connection) {
    SqliteStatement statement =
        connection.statement("SELECT picture_id FROM daily_challenges WHERE day = ?1 ORDER BY position");
    statement.bind(1, day);
    std::vector<int64_t> ids;
    while (statement.step()) ids.push_back(statement.columnInt(0));
    return ids;
  };
  {
    auto reader = readers_.acquire();
    std::vector<int64_t> ids = stored(*reader);
    // The usual case ends here without the writer. An empty proposal only looks: it returns what
    // is stored and leaves the day open.
    if (!ids.empty() || proposedPictureIds.empty()) return ids;
  }
  return writer_->write([&](SqliteConnection& connection) {
    // Checked again inside the write, since another caller may have fixed the day after the read
    // above. Without this, two proposals could be mixed or collide.
    std::vector<int64_t> ids = stored(connection);
    if (!ids.empty()) return ids;
    for (size_t i = 0; i < proposedPictureIds.size(); ++i) {
      SqliteStatement insert =
          connection.statement("INSERT INTO daily_challenges (day, position, picture_id) VALUES (?1, ?2, ?3)");
      // The index is stored as the position, which lets later reads return the pictures in the
      // proposed order.
      insert.bind(1, day).bind(2, static_cast<int64_t>(i)).bind(3, proposedPictureIds[i]);
      insert.run();
    }
    return proposedPictureIds;
  });
}

std::map<std::string, std::string> SqliteStore::configValues() {
  auto reader = readers_.acquire();
  SqliteStatement statement = reader->statement("SELECT key, value FROM config_values ORDER BY key");
  std::map<std::string, std::string> values;
  while (statement.step()) values[statement.columnText(0)] = statement.columnText(1);
  return values;
}

namespace {

// The history row goes first: it reads the value about to be replaced or removed.
void noteConfigChange(SqliteConnection& connection, const std::string& key, const std::string* newValue,
                      int64_t nowMillis) {
  SqliteStatement change = connection.statement(
      "INSERT INTO config_changes (key, old_value, new_value, changed_at) "
      "VALUES (?1, (SELECT value FROM config_values WHERE key = ?1), ?2, ?3)");
  change.bind(1, key).bind(3, nowMillis);
  // Without a new value, parameter 2 stays unbound and is stored as NULL, which marks a removal.
  // This relies on SqliteStatement clearing the bindings of the previous use. The old value is
  // NULL in the same way when the key was not set.
  if (newValue != nullptr) change.bind(2, *newValue);
  change.run();
}

}  // namespace

// The history row and the new value belong to one write. Setting a key to the value it already has
// is noted as a change too.
void SqliteStore::setConfigValue(const std::string& key, const std::string& value, int64_t nowMillis) {
  writer_->write([&](SqliteConnection& connection) {
    noteConfigChange(connection, key, &value, nowMillis);
    SqliteStatement statement = connection.statement(
        "INSERT INTO config_values (key, value) VALUES (?1, ?2) ON CONFLICT (key) DO UPDATE SET value = excluded.value");
    statement.bind(1, key).bind(2, value);
    statement.run();
  });
}

bool SqliteStore::unsetConfigValue(const std::string& key, int64_t nowMillis) {
  return writer_->write([&](SqliteConnection& connection) {
    {
      SqliteStatement set = connection.statement("SELECT 1 FROM config_values WHERE key = ?1");
      set.bind(1, key);
      // Removing a key that is not set returns false before noteConfigChange, so the history gets
      // no row for it.
      if (!set.step()) return false;
    }
    noteConfigChange(connection, key, nullptr, nowMillis);
    SqliteStatement statement = connection.statement("DELETE FROM config_values WHERE key = ?1");
    statement.bind(1, key);
    statement.run();
    return true;
  });
}

// The bound is inclusive, so a caller that passes the time of the last change it saw receives that
// change again. Changes of the same millisecond follow in the order of their ids.
std::vector<ConfigChange> SqliteStore::configChangesSince(int64_t sinceMillis) {
  auto reader = readers_.acquire();
  SqliteStatement statement = reader->statement(
      "SELECT key, old_value, new_value, changed_at FROM config_changes WHERE changed_at >= ?1 ORDER BY changed_at, id");
  statement.bind(1, sinceMillis);
  std::vector<ConfigChange> changes;
  while (statement.step()) {
    ConfigChange change;
    change.key = statement.columnText(0);
    // Checked for NULL because columnText would turn it into an empty string, and a key that was
    // not set could no longer be told from one set to an empty value.
    if (!statement.columnIsNull(1)) change.oldValue = statement.columnText(1);
    if (!statement.columnIsNull(2)) change.newValue = statement.columnText(2);
    change.changedAtMillis = statement.columnInt(3);
    changes.push_back(std::move(change));
  }
  return changes;
}

}  // namespace peelora::server
