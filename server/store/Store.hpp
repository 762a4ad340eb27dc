#pragma once

#include <array>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "server/store/ConsoleRecords.hpp"
#include "server/store/StoreRecords.hpp"

namespace peelora::server {

// Version of the data layout that every store migrates to when it is opened. Both stores keep the
// same versions: version N means the same tables and the same meaning in SQLite and PostgreSQL.
inline constexpr int STORE_SCHEMA_VERSION = 6;

// Everything the backend keeps, in the backend's own terms. The backend's rules (which week or day
// it is, the daily limit, the name rules) are decided by the caller and passed in; a store only
// keeps data and makes each operation atomic, so several server processes over one database give
// the same answers.
//
// Every operation may be called from any thread at the same time. Failures of the database throw
// StoreError (server/store/StoreError.hpp). A write has reached durable storage when it returns.
// Times are Unix milliseconds given by the caller; a store never reads a clock.
class Store {
 public:
  virtual ~Store() = default;

  // "sqlite:/path/file.db" or the PostgreSQL address without its password, for logs.
  virtual std::string describe() const = 0;
  // The schema version of the opened data (STORE_SCHEMA_VERSION once opening has migrated it).
  virtual int schemaVersion() = 0;

  // ---- players
  virtual std::optional<UserRecord> userByDeviceId(const std::string& deviceId) = 0;
  // NAME_TAKEN when an account has the name's key or its skeleton; deviceId is unique too. A
  // device that already has an account gets DEVICE_HAS_ACCOUNT with that account, checked before
  // the name.
  virtual CreateUserResult createUser(const std::string& deviceId, const std::string& username,
                                      const UserNameKeys& name, int64_t nowMillis) = 0;
  virtual int64_t userCount() = 0;
  // A page of the accounts for the caches a server fills when it starts: those with an id above
  // afterUserId, by id, at most limit, each with its points in the week as weeklyPoints gives them.
  virtual std::vector<KnownPlayer> playersAfter(int64_t afterUserId, int64_t week, int limit) = 0;
  // Bulk load of accounts with points in one week, in one transaction (benchmarks and tests).
  virtual void seedPlayers(const std::vector<SeedPlayer>& players) = 0;

  // ---- weekly points
  // The week's best players: points descending, then the earlier reachedAt, then the older account.
  // Players without points in the week are not listed.
  virtual std::vector<RankedPlayer> weeklyTop(int64_t week, int limit) = 0;
  virtual int64_t weeklyPoints(int64_t userId, int64_t week) = 0;
  // weeklyPoints through a callback, which may run later on another thread (a store asking a
  // database server answers the lookups of many callers with one query); it gets the points, or
  // the failure with points 0. The callback must not wait for the store. By default: at once.
  using PointsAnswer = std::function<void(int64_t points, std::exception_ptr failure)>;
  virtual void lookUpWeeklyPoints(int64_t userId, int64_t week, PointsAnswer answer) {
    int64_t points = 0;
    try {
      points = weeklyPoints(userId, week);
    } catch (...) {
      return answer(0, std::current_exception());
    }
    answer(points, nullptr);
  }
  // Each listed user's points per week, newest week first; a user without any points maps to an empty list.
  virtual std::map<int64_t, std::vector<WeekPoints>> weeklyHistory(const std::vector<int64_t>& userIds) = 0;

  // One finished free-play game: the day's count grows by one; the points are added to the week
  // only while the new count is at most countedGamesPerDay. reachedAt moves only when points grow.
  virtual PointsOutcome addFreePlayGame(int64_t userId, int64_t day, int64_t week, int64_t points,
                                        int64_t countedGamesPerDay, int64_t nowMillis) = 0;
  // One finished daily challenge: added the first time for (user, day), refused after that.
  // freePlayCount of the outcome is the day's free-play count, unchanged.
  virtual PointsOutcome addChallengePoints(int64_t userId, int64_t day, int64_t week, int64_t points,
                                           int64_t nowMillis) = 0;
  // addFreePlayGame and addChallengePoints through a callback, which gets the outcome once the
  // write is durable, or the failure. When answersPointsLater() it may run later on a thread of the
  // store's own (a store that flushes many writes at once answers each when its flush is done)
  // and must neither wait for the store nor throw; by default it runs at once, on the calling
  // thread, which waits for the write as the calls above do.
  using PointsWritten = std::function<void(const PointsOutcome& outcome, std::exception_ptr failure)>;
  virtual void addFreePlayGameLater(int64_t userId, int64_t day, int64_t week, int64_t points,
                                    int64_t countedGamesPerDay, int64_t nowMillis, PointsWritten written) {
    answer(written, [&] { return addFreePlayGame(userId, day, week, points, countedGamesPerDay, nowMillis); });
  }
  virtual void addChallengePointsLater(int64_t userId, int64_t day, int64_t week, int64_t points, int64_t nowMillis,
                                       PointsWritten written) {
    answer(written, [&] { return addChallengePoints(userId, day, week, points, nowMillis); });
  }
  virtual bool answersPointsLater() const { return false; }
  virtual int64_t freePlayCount(int64_t userId, int64_t day) = 0;

  // ---- daily challenge
  // Returns true when the completion is new.
  virtual bool markChallengeDone(int64_t userId, int64_t challengeVersion, int64_t nowMillis) = 0;
  virtual bool isChallengeDone(int64_t userId, int64_t challengeVersion) = 0;
  // Keeps proposedPictureIds as the day's pictures unless the day already has pictures; returns the
  // day's pictures in playing order. The first proposal stored wins, also between processes.
  virtual std::vector<int64_t> fixDailyChallenge(int64_t day, const std::vector<int64_t>& proposedPictureIds) = 0;

  // ---- pictures
  virtual std::vector<PictureRecord> allPictures() = 0;
  // In the order of the ids asked for; unknown ids are left out.
  virtual std::vector<PictureRecord> picturesByIds(const std::vector<int64_t>& ids) = 0;
  // Ids of the pictures whose allowedFreePlay equals the flag, ascending.
  virtual std::vector<int64_t> pictureIds(bool allowedFreePlay) = 0;
  virtual std::optional<int64_t> pictureIdByImagePath(const std::string& imagePath) = 0;
  // Adds a picture; nullopt (and nothing stored) when one with the same non-empty url or the same
  // non-empty imagePath exists. Returns the new id.
  virtual std::optional<int64_t> addPicture(const PictureRecord& picture, int64_t nowMillis) = 0;
  // Adds or updates the bundled picture with picture.imagePath.
  virtual ImportOutcome importCataloguePicture(const PictureRecord& picture, int64_t nowMillis) = 0;
  // When a picture was last added or changed; 0 for an empty catalogue.
  virtual int64_t catalogueChangedAtMillis() = 0;

  // ---- pictures sent to a device in free-play bundles
  // picture id -> when it was last sent to the user.
  virtual std::map<int64_t, int64_t> sentPictures(int64_t userId) = 0;
  virtual void recordSentPictures(int64_t userId, const std::vector<int64_t>& pictureIds, int64_t nowMillis) = 0;

  // ---- remote configuration values set by the operator (key -> text)
  virtual std::map<std::string, std::string> configValues() = 0;
  // Each change is kept in the history with its time.
  virtual void setConfigValue(const std::string& key, const std::string& value, int64_t nowMillis) = 0;
  // Returns false when the key had no value.
  virtual bool unsetConfigValue(const std::string& key, int64_t nowMillis) = 0;
  // The changes made at or after sinceMillis, oldest first.
  virtual std::vector<ConfigChange> configChangesSince(int64_t sinceMillis) = 0;

  // ---- analytics and crash intake; the oldest rows beyond keepAtMost are dropped.
  virtual void addAnalyticsEvents(const std::vector<AnalyticsEventRecord>& events, int64_t keepAtMost) = 0;
  // (event name, count), by name ascending.
  virtual std::vector<std::pair<std::string, int64_t>> analyticsEventCounts() = 0;
  virtual void addCrashReports(const std::vector<CrashReportRecord>& reports, int64_t keepAtMost) = 0;
  // Newest first.
  virtual std::vector<CrashReportRecord> recentCrashReports(int limit) = 0;

  // ---- the operator console's reads; aggregation stays in the database and lists come in pages.
  // Days and weeks are those of the points above; nameKeyPrefix is folded as the names' keys are.
  // Games finished on the day; accounts created from fromMillis up to toMillis.
  virtual DayActivity dayActivity(int64_t day, int64_t fromMillis, int64_t toMillis) = 0;
  // Players who finished a game (free play or challenge) on a day from firstDay to lastDay.
  virtual int64_t activePlayers(int64_t firstDay, int64_t lastDay) = 0;
  // The oldest week with points, if any.
  virtual std::optional<int64_t> firstWeek() = 0;
  // Players with points in the week.
  virtual int64_t weekPlayers(int64_t week) = 0;
  // A page of the week's ranking, in the order of weeklyTop, from place offset + 1.
  virtual std::vector<PlacedPlayer> weeklyPage(int64_t week, int64_t offset, int64_t limit) = 0;
  // The week's players whose name key starts with the prefix, in ranking order, each with their
  // place in the whole week.
  virtual StorePage<PlacedPlayer> weeklySearch(int64_t week, const std::string& nameKeyPrefix, int64_t offset,
                                               int64_t limit) = 0;
  // By name key.
  virtual StorePage<PlayerSummary> playersByName(const std::string& nameKeyPrefix, int64_t offset, int64_t limit) = 0;
  virtual std::optional<PlayerSummary> playerByNameKey(const std::string& nameKey) = 0;
  // The days on which the player finished a game, newest first.
  virtual std::vector<PlayerDay> playerDays(int64_t userId, int64_t limit) = 0;
  // The latest time the player was heard of: points, a challenge round, a free-play bundle or the
  // account made.
  virtual int64_t playerLastSeenMillis(int64_t userId) = 0;
  // The kept "guess" events per "picture_url".
  virtual std::vector<GuessTotals> guessTotals() = 0;
  // Kept events per name and day received (receivedAt / dayMillis), from sinceMillis on.
  virtual std::vector<EventDayCount> analyticsDailyCounts(int64_t sinceMillis, int64_t dayMillis) = 0;
  // Newest first; all names when name is empty.
  virtual StorePage<KeptEvent> analyticsEvents(const std::string& name, int64_t offset, int64_t limit) = 0;
  // Grouped by kind and message, the group seen last first.
  virtual StorePage<CrashGroup> crashGroups(int64_t offset, int64_t limit) = 0;
  virtual std::optional<CrashReportRecord> crashReport(int64_t id) = 0;

 private:
  template <class Write>
  static void answer(const PointsWritten& written, Write write) {
    PointsOutcome outcome;
    try {
      outcome = write();
    } catch (...) {
      return written(outcome, std::current_exception());
    }
    written(outcome, nullptr);
  }
};

}  // namespace peelora::server
