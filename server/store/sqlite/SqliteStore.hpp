#pragma once

#include <memory>
#include <string>

#include "server/store/Store.hpp"
#include "server/store/sqlite/SqliteCheckpointer.hpp"
#include "server/store/sqlite/SqlitePendingPoints.hpp"
#include "server/store/sqlite/SqlitePointsApplier.hpp"
#include "server/store/sqlite/SqlitePointsLog.hpp"
#include "server/store/sqlite/SqliteReaderPool.hpp"
#include "server/store/sqlite/SqliteWriter.hpp"

namespace peelora::server {

// The default store: one SQLite file in WAL mode. Point writes (free-play games, challenge
// points) are worked out against the file and the writes not yet applied (SqlitePendingPoints),
// logged in a log of their own and answered once that log is flushed (SqlitePointsLog); the
// writer applies them in large batches (SqlitePointsApplier), and at start it applies what the log
// holds beyond the file before anything is served. Other writes go through the writer with group
// commit and a flush of the write-ahead log before each answer, ordered after the point writes
// logged before them. Reads use a bounded pool of read-only connections; a read of points sees the
// writes answered before it.
//
// One process writes the points of a file: a second store on the same file (another process, or an
// operator's command while the server runs) reads and does the other writes, but refuses point writes.
class SqliteStore final : public Store {
 public:
  // Creates the file when missing and migrates it to STORE_SCHEMA_VERSION. At most readers
  // read-only connections are open at once; 0: one per processor.
  explicit SqliteStore(const std::string& path, size_t readers = 0);
  // Reserves the page caches of a store with this many readers (0: the default) at their fullest,
  // for every store of the process; before the first opens. Without it pages come from malloc.
  static void reservePageCaches(size_t readers);
  ~SqliteStore() override;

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
  std::map<int64_t, std::vector<WeekPoints>> weeklyHistory(const std::vector<int64_t>& userIds) override;
  PointsOutcome addFreePlayGame(int64_t userId, int64_t day, int64_t week, int64_t points,
                                int64_t countedGamesPerDay, int64_t nowMillis) override;
  PointsOutcome addChallengePoints(int64_t userId, int64_t day, int64_t week, int64_t points,
                                   int64_t nowMillis) override;
  // Answered by the points log's flushing thread, once the record is flushed.
  void addFreePlayGameLater(int64_t userId, int64_t day, int64_t week, int64_t points, int64_t countedGamesPerDay,
                            int64_t nowMillis, PointsWritten written) override;
  void addChallengePointsLater(int64_t userId, int64_t day, int64_t week, int64_t points, int64_t nowMillis,
                               PointsWritten written) override;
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
  std::unique_ptr<SqliteConnection> openWriter(const std::string& path);
  SqlitePendingPoints::Loaders pendingLoaders();
  // Applies the log's records beyond the file and starts the log, unless another store holds it.
  void openPointsLog(SqliteConnection& writer);
  // Runs under the player's lock: works the write's outcome out and logs it; returns the sequence
  // number to wait for (0: nothing to wait for).
  template <class Decide>
  uint64_t logPointWrite(int64_t userId, int64_t day, int64_t week, Decide decide);
  // The two point writes logged, with the sequence number their answer waits for.
  struct Logged {
    PointsOutcome outcome;
    uint64_t seq = 0;
  };
  Logged logFreePlayGame(int64_t userId, int64_t day, int64_t week, int64_t points, int64_t countedGamesPerDay,
                         int64_t nowMillis);
  Logged logChallengePoints(int64_t userId, int64_t day, int64_t week, int64_t points, int64_t nowMillis);
  // Calls written once the logged write is durable; a failure to log it is answered at once.
  template <class Log>
  void answerWhenDurable(PointsWritten written, Log log);
  // A reader for queries over the points tables, once every point write answered so far is applied.
  SqliteReaderPool::Lease pointsReader();

  std::string path_;
  std::unique_ptr<SqliteCheckpointer> checkpointer_;
  SqliteReaderPool readers_;
  SqlitePendingPoints pending_;
  std::unique_ptr<SqlitePointsLog> pointsLog_;
  std::unique_ptr<SqlitePointsApplier> applier_;
  std::unique_ptr<SqliteWriter> writer_;
};

}  // namespace peelora::server
