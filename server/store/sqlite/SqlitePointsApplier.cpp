/*
 * Moves logged point records into SQLite in batches and lets go of what they leave behind.
 * nextTarget() picks how far a transaction goes, apply() writes the records up to there, and
 * committed() then drops them from the pending state and the log. When a log segment is fully
 * applied, committed() passes its number to the remover thread, which flushes the write-ahead log
 * before the segment is deleted. waiting() decides when a batch is due.
 */
#include "server/store/sqlite/SqlitePointsApplier.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <tuple>
#include <utility>

#include "server/ServerLog.hpp"
#include "server/store/StoreError.hpp"
#include "server/store/sqlite/SqlitePacedSync.hpp"

namespace peelora::server {

namespace {

using Records = std::vector<const PointsRecord*>;

// The records sorted by key (stable, so each key's records stay in log order); calls last() with
// the last record of each key's run.
template <class Key, class Last>
void eachKeysLast(Records records, Key key, Last last) {
  std::stable_sort(records.begin(), records.end(), [&](const PointsRecord* a, const PointsRecord* b) {
    return key(*a) < key(*b);
  });
  for (size_t i = 0; i < records.size(); ++i) {
    // A run ends at the last record or where the next key differs: records 5, 8 and 9 of one
    // player and day lead to one call, with 9.
    if (i + 1 == records.size() || key(*records[i + 1]) != key(*records[i])) last(*records[i]);
  }
}

}  // namespace

SqlitePointsApplier::SqlitePointsApplier(SqlitePointsLog& log, SqlitePendingPoints& pending, std::string walPath)
    : log_(log), pending_(pending), walPath_(std::move(walPath)), remover_([this] { removeLoop(); }) {}

// The remover finishes a removal that is still due before it returns, so the log must outlive this
// object.
SqlitePointsApplier::~SqlitePointsApplier() {
  {
    std::lock_guard lock(removeMutex_);
    stopping_ = true;
  }
  removeWake_.notify_one();
  remover_.join();
}

uint64_t SqlitePointsApplier::appliedSeq(SqliteConnection& connection) {
  SqliteStatement statement = connection.statement("SELECT applied_seq FROM points_log");
  return statement.step() ? static_cast<uint64_t>(statement.columnInt(0)) : 0;
}

// Needs the records in log order, since the last one's number is stored as the applied position.
// Rows receive totals rather than increments, so writing the same records again gives the same
// result.
void SqlitePointsApplier::write(SqliteConnection& connection, const std::vector<PointsRecord>& records) {
  if (records.empty()) return;
  Records freePlay;
  Records weeks;
  for (const PointsRecord& record : records) {
    if (record.kind == PointsRecord::Kind::FREE_PLAY) freePlay.push_back(&record);
    // A record that added no points leaves the week's row alone, so reached_at keeps the time of
    // the last gain.
    if (record.added && record.points > 0) weeks.push_back(&record);
    if (record.kind == PointsRecord::Kind::CHALLENGE && record.added) {
      // The first row for a player and day stands; a repeated record changes nothing.
      SqliteStatement once = connection.statement(
          "INSERT INTO challenge_points (user_id, day, points, added_at) VALUES (?1, ?2, ?3, ?4) "
          "ON CONFLICT (user_id, day) DO NOTHING");
      once.bind(1, record.userId).bind(2, record.day).bind(3, record.points).bind(4, record.atMillis);
      once.run();
    }
  }
  // Three records with counts 1, 2 and 3 for one player and day become a single write of 3.
  eachKeysLast(
      freePlay, [](const PointsRecord& r) { return std::make_tuple(r.day, r.userId); },
      [&](const PointsRecord& r) {
        SqliteStatement games = connection.statement(
            "INSERT INTO free_play_days (user_id, day, games) VALUES (?1, ?2, ?3) "
            "ON CONFLICT (day, user_id) DO UPDATE SET games = excluded.games");
        games.bind(1, r.userId).bind(2, r.day).bind(3, r.freePlayCount);
        games.run();
      });
  eachKeysLast(
      weeks, [](const PointsRecord& r) { return std::make_tuple(r.week, r.userId); },
      [&](const PointsRecord& r) {
        // The week's total as the record worked it out; the player reached it at the record's time.
        SqliteStatement points = connection.statement(
            "INSERT INTO weekly_points (week, user_id, points, reached_at) VALUES (?1, ?2, ?3, ?4) "
            "ON CONFLICT (week, user_id) DO UPDATE SET points = excluded.points, reached_at = excluded.reached_at");
        points.bind(1, r.week).bind(2, r.userId).bind(3, r.weeklyPoints).bind(4, r.atMillis);
        points.run();
      });
  // In the same transaction as the rows, so after a crash the stored position matches what the
  // tables hold.
  SqliteStatement applied = connection.statement("UPDATE points_log SET applied_seq = ?1");
  applied.bind(1, static_cast<int64_t>(records.back().seq));
  applied.run();
}

uint64_t SqlitePointsApplier::position() { return log_.appendedSeq(); }

uint64_t SqlitePointsApplier::nextTarget() {
  // With 100 applied and 50000 appended the target is 16484; with 300 appended it is 300.
  return std::min(log_.appendedSeq(), log_.appliedSeq() + MAX_RECORDS_PER_TRANSACTION);
}

void SqlitePointsApplier::apply(SqliteConnection& connection, uint64_t target) {
  // Kept in records_ until committed(), which needs the same records to clear the pending state.
  records_ = log_.unapplied(target, std::numeric_limits<size_t>::max());
  write(connection, records_);
}

void SqlitePointsApplier::committed(uint64_t target) {
  // An empty batch leaves lastApplied_ as it was.
  if (records_.empty()) return;
  lastApplied_ = std::chrono::steady_clock::now();
  pending_.applied(records_);
  records_.clear();
  log_.markApplied(target);
  if (!log_.segmentDoneBy(target)) return;
  {
    std::lock_guard lock(removeMutex_);
    // Overwriting a number the remover has not taken yet loses nothing, because a later target
    // covers the earlier segments too.
    removeThrough_ = target;
  }
  removeWake_.notify_one();
}

void SqlitePointsApplier::removeLoop() {
  std::unique_lock lock(removeMutex_);
  for (;;) {
    removeWake_.wait(lock, [this] { return stopping_ || removeThrough_ != 0; });
    // Taken and reset in one step under the lock. Since the stop is acted on only when this is 0,
    // a removal requested before it still runs.
    uint64_t through = std::exchange(removeThrough_, 0);
    if (through == 0) return;  // stopping, and nothing is due
    // The flush can be slow, and committed() needs this mutex on the writer's thread.
    lock.unlock();
    flushAndRemove(through);
    lock.lock();
  }
}

void SqlitePointsApplier::flushAndRemove(uint64_t appliedSeq) {
  // The commit is in the write-ahead log's file but perhaps not on disk yet: flush it before the
  // segment that holds the same records goes. (Should the log start again meanwhile, the commit
  // was first copied into the database file and that was flushed.)
  int wal = open(walPath_.c_str(), O_RDWR | O_CLOEXEC);
  if (wal >= 0) SqlitePacedSync::writeBack(wal);
  bool flushed = wal >= 0 && fdatasync(wal) == 0;
  // Read before close(), which may change errno. The text is used only when opening or flushing
  // failed.
  std::string reason = std::strerror(errno);
  if (wal >= 0) close(wal);
  if (!flushed) {
    ServerLog::error("points log: the write-ahead log could not be flushed, segments kept: " + reason);
    // The segments stay in the log's finished list, so the next successful call removes them as
    // well.
    return;
  }
  log_.removeSegmentsThrough(appliedSeq);
}

bool SqlitePointsApplier::waiting() {
  uint64_t backlog = log_.appendedSeq() - log_.appliedSeq();
  if (backlog == 0) return false;
  // The delay counts from the last commit, so the first record after a long quiet time is due at
  // once. The hurry flag is used up here, but not while the backlog is empty: it then stays set
  // for the next record.
  return hurried_.exchange(false) || backlog >= MIN_RECORDS_PER_TRANSACTION ||
         std::chrono::steady_clock::now() - lastApplied_ >= MAX_APPLY_DELAY;
}

bool SqlitePointsApplier::drained() { return log_.appendedSeq() == log_.appliedSeq(); }

void SqlitePointsApplier::hurry() { hurried_ = true; }

}  // namespace peelora::server
