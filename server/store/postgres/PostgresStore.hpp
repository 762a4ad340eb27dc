#pragma once

#include <exception>
#include <memory>
#include <string>

#include "server/store/Store.hpp"
#include "server/store/postgres/PostgresAddress.hpp"
#include "server/store/postgres/PostgresConnectionPool.hpp"
#include "server/store/postgres/PostgresPointsLookups.hpp"
#include "server/store/postgres/PostgresPointsWrites.hpp"

namespace peelora::server {

// The store for scale: one PostgreSQL database that many server processes share. Each operation
// is one statement, or one transaction where it needs more, so its effect is atomic for every
// process; nothing is kept in memory between operations. Lookups of players' weekly points asked
// at the same time share one query (PostgresPointsLookups), which still starts after each of them;
// point writes asked at the same time share one statement and one commit (PostgresPointsWrites).
// With PostgreSQL's default synchronous_commit a write is on disk once it returns.
class PostgresStore final : public Store {
 public:
  // Connects and migrates the data to STORE_SCHEMA_VERSION; throws StoreError when that fails.
  explicit PostgresStore(const std::string& url);
  ~PostgresStore() override;

  std::string describe() const override;
  int schemaVersion() override;

  std::optional<UserRecord> userByDeviceId(const std::string& deviceId) override;
  CreateUserResult createUser(const std::string& deviceId, const std::string& username,
                              const UserNameKeys& name, int64_t nowMillis) override;
  int64_t userCount() override;
  std::vector<KnownPlayer> playersAfter(int64_t afterUserId, int64_t week, int limit) override;
  void seedPlayers(const std::vector<SeedPlayer>& players) override;

  std::vector<RankedPlayer> weeklyTop(int64_t week, int limit) override;
  int64_t weeklyPoints(int64_t userId, int64_t week) override;
  void lookUpWeeklyPoints(int64_t userId, int64_t week, PointsAnswer answer) override;
  std::map<int64_t, std::vector<WeekPoints>> weeklyHistory(const std::vector<int64_t>& userIds) override;
  PointsOutcome addFreePlayGame(int64_t userId, int64_t day, int64_t week, int64_t points,
                                int64_t countedGamesPerDay, int64_t nowMillis) override;
  PointsOutcome addChallengePoints(int64_t userId, int64_t day, int64_t week, int64_t points,
                                   int64_t nowMillis) override;
  void addFreePlayGameLater(int64_t userId, int64_t day, int64_t week, int64_t points, int64_t countedGamesPerDay,
                            int64_t nowMillis, PointsWritten written) override;
  void addChallengePointsLater(int64_t userId, int64_t day, int64_t week, int64_t points, int64_t nowMillis,
                               PointsWritten written) override;
  // Point writes are answered from the writes' thread once their group is committed.
  bool answersPointsLater() const override { return true; }
  int64_t freePlayCount(int64_t userId, int64_t day) override;

  bool markChallengeDone(int64_t userId, int64_t challengeVersion, int64_t nowMillis) override;
  bool isChallengeDone(int64_t userId, int64_t challengeVersion) override;
  std::vector<int64_t> fixDailyChallenge(int64_t day, const std::vector<int64_t>& proposedPictureIds) override;

  std::vector<PictureRecord> allPictures() override;
  std::vector<PictureRecord> picturesByIds(const std::vector<int64_t>& ids) override;
  std::vector<int64_t> pictureIds(bool allowedFreePlay) override;
  std::optional<int64_t> pictureIdByImagePath(const std::string& imagePath) override;
  std::optional<int64_t> addPicture(const PictureRecord& picture, int64_t nowMillis) override;
  ImportOutcome importCataloguePicture(const PictureRecord& picture, int64_t nowMillis) override;
  int64_t catalogueChangedAtMillis() override;

  std::map<int64_t, int64_t> sentPictures(int64_t userId) override;
  void recordSentPictures(int64_t userId, const std::vector<int64_t>& pictureIds, int64_t nowMillis) override;

  std::map<std::string, std::string> configValues() override;
  void setConfigValue(const std::string& key, const std::string& value, int64_t nowMillis) override;
  bool unsetConfigValue(const std::string& key, int64_t nowMillis) override;
  std::vector<ConfigChange> configChangesSince(int64_t sinceMillis) override;

  void addAnalyticsEvents(const std::vector<AnalyticsEventRecord>& events, int64_t keepAtMost) override;
  std::vector<std::pair<std::string, int64_t>> analyticsEventCounts() override;
  void addCrashReports(const std::vector<CrashReportRecord>& reports, int64_t keepAtMost) override;
  std::vector<CrashReportRecord> recentCrashReports(int limit) override;

  DayActivity dayActivity(int64_t day, int64_t fromMillis, int64_t toMillis) override;
  int64_t activePlayers(int64_t firstDay, int64_t lastDay) override;
  std::optional<int64_t> firstWeek() override;
  int64_t weekPlayers(int64_t week) override;
  std::vector<PlacedPlayer> weeklyPage(int64_t week, int64_t offset, int64_t limit) override;
  StorePage<PlacedPlayer> weeklySearch(int64_t week, const std::string& nameKeyPrefix, int64_t offset,
                                       int64_t limit) override;
  StorePage<PlayerSummary> playersByName(const std::string& nameKeyPrefix, int64_t offset, int64_t limit) override;
  std::optional<PlayerSummary> playerByNameKey(const std::string& nameKey) override;
  std::vector<PlayerDay> playerDays(int64_t userId, int64_t limit) override;
  int64_t playerLastSeenMillis(int64_t userId) override;
  std::vector<GuessTotals> guessTotals() override;
  std::vector<EventDayCount> analyticsDailyCounts(int64_t sinceMillis, int64_t dayMillis) override;
  StorePage<KeptEvent> analyticsEvents(const std::string& name, int64_t offset, int64_t limit) override;
  StorePage<CrashGroup> crashGroups(int64_t offset, int64_t limit) override;
  std::optional<CrashReportRecord> crashReport(int64_t id) override;

 private:
  // Runs work(connection) on a pooled connection and turns every database failure into a
  // StoreError that names the operation. A lost connection is not retried (a write may have
  // happened); the pool drops it and the next operation connects again.
  // Defined in PostgresStoreRun.hpp.
  template <class F>
  auto run(const char* operation, F&& work);
  template <class F>
  auto runOn(PostgresConnectionPool& pool, const char* operation, F&& work);
  static std::string describeFailure(const std::exception& failure);
  // The query behind weeklyPoints: the points of many (user, week) keys, one statement a week.
  std::map<PostgresPointsLookups::Key, int64_t> pointsOf(const std::vector<PostgresPointsLookups::Key>& keys);
  // The statements behind addFreePlayGame and addChallengePoints: a group of writes, committed together.
  std::vector<PostgresPointsWrites::Result> addPoints(const std::vector<PostgresPointsWrites::Write>& writes);

  PostgresAddress address_;
  PostgresConnectionPool pool_;
  // The points lookups' own connection: reads never wait for a connection behind the writes.
  PostgresConnectionPool lookupsPool_;
  // A connection for each lane of the point writes, taken out of the pool's size (a pool of one keeps its one).
  PostgresConnectionPool writesPool_;
  PostgresPointsLookups pointsLookups_;
  PostgresPointsWrites pointsWrites_;
};

}  // namespace peelora::server
