/*
 * Carries out the store's calls as prepared statements on PostgreSQL connections. A call passes a
 * lambda to run or runOn, which hands it a connection; inside, one statement that stands alone
 * runs in a nontransaction and commits by itself, while statements that depend on each other share
 * a pqxx::work, which rolls back unless commit is reached. Weekly point lookups and point writes
 * go another way: pointsLookups_ and pointsWrites_ gather them and call back into pointsOf and
 * addPoints with a batch, on pools of their own. Rows are read by column position, so the readers
 * here and the column lists in PostgresStatements.cpp have to change together.
 */
#include "server/store/postgres/PostgresStore.hpp"

#include <algorithm>
#include <exception>
#include <unordered_map>
#include <utility>

#include <pqxx/pqxx>

#include "server/domain/UserNames.hpp"
#include "server/store/StoreError.hpp"
#include "server/store/StoreFactory.hpp"
#include "server/store/postgres/PostgresParams.hpp"
#include "server/store/postgres/PostgresSchema.hpp"
#include "server/store/postgres/PostgresStatements.hpp"
#include "server/store/postgres/PostgresStoreRun.hpp"

namespace peelora::server {

namespace {

using P = PostgresParams;

// A lane for every eight of the pool's connections, at most four: enough groups in flight to keep
// the database busy while the other calls keep connections of their own.
std::size_t writeLanes(std::size_t poolSize) { return std::clamp<std::size_t>(poolSize / 8, 1, 4); }

// The point writes' and the points lookups' statements take the plan made for any values: planned
// anew for each call's arrays (the planner's default once a custom plan looks cheaper) they cost
// the backend more than running them (about 1 ms a group of writes; a lookup of two to six keys
// half its time), and the plan is the same for any arrays.
void prepareForAnyValues(pqxx::connection& connection) {
  PostgresStatements::define(connection);
  pqxx::nontransaction tx(connection);
  // SET without LOCAL, outside a transaction block, lasts for the session, so one call here covers
  // everything the connection runs later. It would also cover unrelated statements, which is why
  // only the lookups' and writes' pools are prepared this way and pool_ is not.
  tx.exec("SET plan_cache_mode = force_generic_plan");
}

// Text without a line break is taken whole, because find then gives npos. The limit of 300 counts
// bytes, not characters.
std::string firstLine(const std::string& text) {
  std::string line = text.substr(0, text.find('\n'));
  if (line.size() > 300) line.resize(300);
  return line;
}

// Reads the five columns in the order that both user_by_device and the RETURNING of user_insert
// list them. A NULL in one of them makes as() throw.
UserRecord userFrom(const pqxx::row& row) {
  UserRecord user;
  user.id = row[0].as<int64_t>();
  user.deviceId = row[1].as<std::string>();
  user.username = row[2].as<std::string>();
  user.isPremium = row[3].as<bool>();
  user.createdAtMillis = row[4].as<int64_t>();
  return user;
}

// The positions are those of PEELORA_PICTURE_COLUMNS, which the statements returning whole
// pictures share.
PictureRecord pictureFrom(const pqxx::row& row) {
  PictureRecord picture;
  picture.id = row[0].as<int64_t>();
  picture.category = row[1].as<std::string>();
  picture.url = row[2].as<std::string>();
  picture.imagePath = row[3].as<std::string>();
  picture.shouldBeScaled = row[4].as<bool>();
  picture.allowedFreePlay = row[5].as<bool>();
  picture.challengeVersion = row[6].as<int64_t>();
  for (int i = 0; i < 4; ++i) {
    // Names and flags alternate from column 7 on: option 0 takes 7 and 8, option 3 takes 13 and
    // 14, so the width follows at 15.
    picture.options[i].name = row[7 + 2 * i].as<std::string>();
    picture.options[i].correct = row[8 + 2 * i].as<bool>();
  }
  picture.width = row[15].as<int>();
  picture.height = row[16].as<int>();
  return picture;
}

// Serves crash_recent and crash_report, which list the same seven columns. The braces fill the
// record by position, so the order of its fields matters too.
CrashReportRecord reportFrom(const pqxx::row& row) {
  return CrashReportRecord{row[0].as<int64_t>(),     row[1].as<std::string>(), row[2].as<std::string>(),
                           row[3].as<std::string>(), row[4].as<std::string>(), row[5].as<int64_t>(),
                           row[6].as<int64_t>()};
}

// Runs a statement that takes every column of a picture after its key, in table order, and
// ends with the change time.
template <class Tx>
pqxx::result execPicture(Tx& tx, const char* statement, const PictureRecord& p, int64_t nowMillis) {
  // These are the values $1 to $17 of picture_insert. picture_update can't be run through here: it
  // takes the id first and has no image path.
  return tx.exec_prepared(statement, P::text(p.category), P::text(p.url), P::text(p.imagePath), p.shouldBeScaled,
                          p.allowedFreePlay, p.challengeVersion, P::text(p.options[0].name), p.options[0].correct,
                          P::text(p.options[1].name), p.options[1].correct, P::text(p.options[2].name),
                          p.options[2].correct, P::text(p.options[3].name), p.options[3].correct, p.width, p.height,
                          nowMillis);
}

// One statement of the group's writes, at most one a player, each outcome put at its write's place.
template <class Tx>
void addRound(Tx& tx, const std::vector<PostgresPointsWrites::Write>& writes, const std::vector<std::size_t>& round,
              std::vector<PointsOutcome>& outcomes) {
  // Position k of each array belongs to the same write. The statement's unnest puts the arrays
  // side by side again as rows, so they must stay equally long.
  std::vector<int64_t> users, days, weeks, points, counted, times;
  std::vector<bool> freePlay;
  for (std::size_t i : round) {
    const PostgresPointsWrites::Write& write = writes[i];
    users.push_back(write.userId);
    freePlay.push_back(write.freePlay);
    days.push_back(write.day);
    weeks.push_back(write.week);
    points.push_back(write.points);
    counted.push_back(write.countedGamesPerDay);
    times.push_back(write.nowMillis);
  }
  // The arguments follow $1 to $7 of points_add. Six of the arrays hold whole numbers, so two of
  // them swapped would raise no type error and would store wrong points.
  pqxx::result rows = tx.exec_prepared("points_add", P::bigintArray(users), P::booleanArray(freePlay),
                                       P::bigintArray(days), P::bigintArray(weeks), P::bigintArray(points),
                                       P::bigintArray(counted), P::bigintArray(times));
  // Row k is taken as the outcome of round[k], which holds only while the statement gives one row
  // a write, sorted by input position.
  if (rows.size() != round.size()) throw StoreError("the point writes got a row too few or too many");
  for (std::size_t k = 0; k < round.size(); ++k) {
    // For a round of {0, 2}, row 0 goes to outcomes[0] and row 1 to outcomes[2]; the place of
    // write 1 is filled by another round.
    outcomes[round[k]] = PointsOutcome{rows[k][0].as<bool>(), rows[k][1].as<int64_t>(), rows[k][2].as<int64_t>()};
  }
}

// The writes' outcomes, in their order, committed together. A statement may change a row once,
// so the k-th write of each player goes into the k-th statement; nearly always there is one, which
// commits on its own.
std::vector<PointsOutcome> addTogether(pqxx::connection& connection,
                                       const std::vector<PostgresPointsWrites::Write>& writes) {
  // Each round lists indexes into writes. Writes of players 7, 8, 7 give the rounds {0, 1} and
  // {2}.
  std::vector<std::vector<std::size_t>> rounds;
  std::unordered_map<int64_t, std::size_t> writesOfPlayer;
  for (std::size_t i = 0; i < writes.size(); ++i) {
    // The count before the increment is the number of earlier writes of this player, 0 for the
    // first, since operator[] starts a new entry at zero.
    std::size_t round = writesOfPlayer[writes[i].userId]++;
    // One new round is always enough: a player's write number k comes after their write k - 1,
    // which already made the round before it.
    if (round == rounds.size()) rounds.emplace_back();
    rounds[round].push_back(i);
  }
  std::vector<PointsOutcome> outcomes(writes.size());
  if (rounds.size() == 1) {
    pqxx::nontransaction tx(connection);
    addRound(tx, writes, rounds[0], outcomes);
  } else {
    // Later rounds must not outlive or lose the earlier ones. If one fails, the whole group rolls
    // back, and addPoints depends on that: it then applies the writes one by one, which would
    // count a round twice had it been kept.
    pqxx::work tx(connection);
    for (const std::vector<std::size_t>& round : rounds) addRound(tx, writes, round, outcomes);
    tx.commit();
  }
  return outcomes;
}

// Both pictures are copies, so levelling the id changes nothing for the caller and leaves the
// comparison to the remaining content.
bool sameContent(PictureRecord a, PictureRecord b) {
  a.id = b.id;
  return a == b;
}

}  // namespace

// The server's message without its DETAIL lines, which may quote stored values (a device id in a
// key conflict). Data exceptions (class 22) may quote the offending value itself, so they keep
// only their code.
std::string PostgresStore::describeFailure(const std::exception& failure) {
  if (const auto* sql = dynamic_cast<const pqxx::sql_error*>(&failure)) {
    std::string text = "SQLSTATE " + sql->sqlstate();
    // rfind with position 0 tests only the start of the code. A failure with 22003 becomes
    // "SQLSTATE 22003" and nothing more, while 23505 is followed by the first line of its message.
    if (sql->sqlstate().rfind("22", 0) != 0) text += ": " + firstLine(sql->what());
    return text;
  }
  return firstLine(failure.what());
}

// The write lanes' connections are taken out of the pool size: 32 gives 4 for writesPool_ and 28
// for pool_, and 4 gives 1 and 3. A size of 1 still leaves pool_ one connection through the max.
// The single lookup connection comes on top. Lanes and writesPool_ get the same number, so each
// lane can have a connection while it applies a group. address_ is read by the other initialisers
// and must be declared before them in the class.
PostgresStore::PostgresStore(const std::string& url)
    : address_(url),
      pool_(address_.connectionString(), std::max<std::size_t>(1, address_.poolSize() - writeLanes(address_.poolSize())),
            &PostgresStatements::define),
      lookupsPool_(address_.connectionString(), 1, &prepareForAnyValues),
      writesPool_(address_.connectionString(), writeLanes(address_.poolSize()), &prepareForAnyValues),
      pointsLookups_([this](const std::vector<PostgresPointsLookups::Key>& keys) { return pointsOf(keys); }),
      pointsWrites_([this](const std::vector<PostgresPointsWrites::Write>& writes) { return addPoints(writes); },
                    static_cast<int>(writeLanes(address_.poolSize()))) {
  // The lanes of pointsWrites_ already run by now, but they find no write to apply until the
  // constructor has returned. A migration that throws leaves no store behind, so a finished store
  // has its tables in place.
  run("migration", [](pqxx::connection& connection) { PostgresSchema::migrate(connection); });
}

// Destroying pointsWrites_ still applies the writes that wait, through addPoints and writesPool_.
// Members go in reverse order of declaration, so the pool has to be declared before pointsWrites_
// to outlive it.
PostgresStore::~PostgresStore() = default;

std::string PostgresStore::describe() const { return address_.redacted(); }

int PostgresStore::schemaVersion() {
  return run("schema version", [](pqxx::connection& connection) { return PostgresSchema::version(connection); });
}

std::optional<UserRecord> PostgresStore::userByDeviceId(const std::string& deviceId) {
  // The return type is spelled out because the lambda returns both nullopt and a record, from
  // which none could be deduced.
  return run("user lookup", [&](pqxx::connection& connection) -> std::optional<UserRecord> {
    pqxx::nontransaction tx(connection);
    pqxx::result rows = tx.exec_prepared("user_by_device", P::text(deviceId));
    if (rows.empty()) return std::nullopt;
    return userFrom(rows[0]);
  });
}

CreateUserResult PostgresStore::createUser(const std::string& deviceId, const std::string& username,
                                           const UserNameKeys& name, int64_t nowMillis) {
  return run("user creation", [&](pqxx::connection& connection) {
    pqxx::work tx(connection);
    pqxx::result existing = tx.exec_prepared("user_by_device", P::text(deviceId));
    // The returns that come before commit roll back, which loses nothing, as only reads and the
    // lock came before them.
    if (!existing.empty()) return CreateUserResult{CreateUserOutcome::DEVICE_HAS_ACCOUNT, userFrom(existing[0])};
    // No index can hold the skeleton unique (old names may share one), so creations of one
    // skeleton take turns, on every process, until their transaction ends.
    tx.exec_prepared("user_name_lock", P::text(name.skeleton));
    // This check has to follow the lock. A creation that waited for the lock then sees the name
    // its predecessor committed; checked earlier, two creations could both find the same skeleton
    // free.
    if (!tx.exec_prepared("user_name_taken", P::text(name.key), P::text(name.skeleton)).empty()) {
      return CreateUserResult{CreateUserOutcome::NAME_TAKEN, std::nullopt};
    }
    pqxx::result inserted = tx.exec_prepared("user_insert", P::text(deviceId), P::text(username), P::text(name.key),
                                             P::text(name.skeleton), nowMillis);
    // ON CONFLICT DO NOTHING reports a conflict as an empty result instead of an error, so the
    // transaction stays usable and the lookup below can find out which key was in the way.
    if (!inserted.empty()) {
      tx.commit();
      return CreateUserResult{CreateUserOutcome::CREATED, userFrom(inserted[0])};
    }
    // The device's account was made on another process in between.
    pqxx::result raced = tx.exec_prepared("user_by_device", P::text(deviceId));
    if (!raced.empty()) return CreateUserResult{CreateUserOutcome::DEVICE_HAS_ACCOUNT, userFrom(raced[0])};
    // The insert met a conflict, yet the device still has no account, so the name is what was
    // taken.
    return CreateUserResult{CreateUserOutcome::NAME_TAKEN, std::nullopt};
  });
}

int64_t PostgresStore::userCount() {
  return run("user count", [](pqxx::connection& connection) {
    pqxx::nontransaction tx(connection);
    // count(*) gives a row for an empty table too, so the first row can be read without a check.
    return tx.exec_prepared("user_count")[0][0].as<int64_t>();
  });
}

// Pages by key: the id of the last player received is the next call's afterUserId, so players
// added meanwhile neither shift nor repeat a page. A player without a row for the week is listed
// with 0 points.
std::vector<KnownPlayer> PostgresStore::playersAfter(int64_t afterUserId, int64_t week, int limit) {
  return run("player list", [&](pqxx::connection& connection) {
    pqxx::nontransaction tx(connection);
    std::vector<KnownPlayer> players;
    // PostgreSQL refuses a negative LIMIT, so such a limit becomes 0 and gives an empty list.
    for (const pqxx::row& row : tx.exec_prepared("players_after", afterUserId, week, std::max(limit, 0))) {
      players.push_back(KnownPlayer{row[0].as<int64_t>(), row[1].as<std::string>(), row[2].as<int64_t>()});
    }
    return players;
  });
}

void PostgresStore::seedPlayers(const std::vector<SeedPlayer>& players) {
  if (players.empty()) return;
  std::vector<std::string> deviceIds, usernames, usernameKeys, skeletons;
  std::vector<int64_t> weeks, points, reachedAt;
  for (const SeedPlayer& player : players) {
    deviceIds.push_back(player.deviceId);
    usernames.push_back(player.username);
    usernameKeys.push_back(player.usernameKey);
    // The caller supplies the name's key, but the skeleton is worked out here from the name.
    skeletons.push_back(UserNames::skeleton(player.username));
    weeks.push_back(player.week);
    points.push_back(player.points);
    reachedAt.push_back(player.reachedAtMillis);
  }
  std::string deviceArray = P::textArray(deviceIds), nameArray = P::textArray(usernames),
              keyArray = P::textArray(usernameKeys), skeletonArray = P::textArray(skeletons);
  run("seeding", [&](pqxx::connection& connection) {
    // Accounts and points are written by one statement, so they are kept or refused together
    // without a transaction around it. It has no ON CONFLICT: one player whose key is already
    // stored fails the entire call. A player with 0 points gets an account but no weekly row.
    pqxx::nontransaction tx(connection);
    tx.exec_prepared("seed_players", deviceArray, nameArray, keyArray, skeletonArray, P::bigintArray(weeks),
                     P::bigintArray(points), P::bigintArray(reachedAt));
  });
}

// Equal points rank the player who reached them earlier first, and then the lower user id, so the
// order is the same on each call.
std::vector<RankedPlayer> PostgresStore::weeklyTop(int64_t week, int limit) {
  return run("weekly top list", [&](pqxx::connection& connection) {
    pqxx::nontransaction tx(connection);
    std::vector<RankedPlayer> players;
    for (const pqxx::row& row : tx.exec_prepared("weekly_top", week, std::max(limit, 0))) {
      players.push_back(RankedPlayer{row[0].as<int64_t>(), row[1].as<std::string>(), row[2].as<bool>(),
                                     row[3].as<int64_t>(), row[4].as<int64_t>()});
    }
    return players;
  });
}

int64_t PostgresStore::weeklyPoints(int64_t userId, int64_t week) { return pointsLookups_.points(userId, week); }

void PostgresStore::lookUpWeeklyPoints(int64_t userId, int64_t week, PointsAnswer answer) {
  pointsLookups_.lookUp(userId, week, std::move(answer));
}

// A key without points is left out of the map rather than entered as 0.
std::map<PostgresPointsLookups::Key, int64_t> PostgresStore::pointsOf(const std::vector<PostgresPointsLookups::Key>& keys) {
  // The keys come sorted, so those of one week are together (nearly always all of them).
  std::map<PostgresPointsLookups::Key, int64_t> points;
  return runOn(lookupsPool_, "weekly points", [&](pqxx::connection& connection) {
    pqxx::nontransaction tx(connection);
    // Each turn handles one run of keys of the same week. The keys (5, 1), (5, 9), (6, 1), written
    // as week and user, take two statements: week 5 with users 1 and 9, then week 6 with user 1.
    // Keys out of order would still be answered, only with more statements.
    for (auto first = keys.begin(); first != keys.end();) {
      int64_t week = first->week;
      std::vector<int64_t> userIds;
      auto next = first;
      for (; next != keys.end() && next->week == week; ++next) userIds.push_back(next->userId);
      for (const pqxx::row& row : tx.exec_prepared("weekly_points", week, P::bigintArray(userIds))) {
        // The statement returns a row for each id asked, with NULL where the player has no points
        // that week; as() would throw on it.
        if (!row[1].is_null()) points[{week, row[0].as<int64_t>()}] = row[1].as<int64_t>();
      }
      first = next;
    }
    return points;
  });
}

std::map<int64_t, std::vector<WeekPoints>> PostgresStore::weeklyHistory(const std::vector<int64_t>& userIds) {
  std::map<int64_t, std::vector<WeekPoints>> history;
  if (userIds.empty()) return history;
  // Gives each player asked an entry, so one without any points appears with an empty list instead
  // of being absent. An id given twice shares one entry.
  for (int64_t id : userIds) history[id];
  return run("weekly history", [&](pqxx::connection& connection) {
    pqxx::nontransaction tx(connection);
    for (const pqxx::row& row : tx.exec_prepared("weekly_history", P::bigintArray(userIds))) {
      // The rows arrive with the latest week first, and appending keeps each player's list in that
      // order.
      history[row[0].as<int64_t>()].push_back(WeekPoints{row[1].as<int64_t>(), row[2].as<int64_t>()});
    }
    return history;
  });
}

// Blocks until the group that takes this write up is committed, and throws the write's failure. It
// must not be called from the callback of a Later method: that callback runs on a lane, which
// could then wait for a write that it has to apply itself.
PointsOutcome PostgresStore::addFreePlayGame(int64_t userId, int64_t day, int64_t week, int64_t points,
                                             int64_t countedGamesPerDay, int64_t nowMillis) {
  return pointsWrites_.add(PostgresPointsWrites::Write{true, userId, day, week, points, countedGamesPerDay, nowMillis});
}

PointsOutcome PostgresStore::addChallengePoints(int64_t userId, int64_t day, int64_t week, int64_t points,
                                                int64_t nowMillis) {
  // The 0 stands in the place of the counted games a day, which points_add compares for free-play
  // games only.
  return pointsWrites_.add(PostgresPointsWrites::Write{false, userId, day, week, points, 0, nowMillis});
}

// Returns once the write is queued. The callback gets the outcome or the failure later, on a
// lane's thread, and what it refers to has to live until then.
void PostgresStore::addFreePlayGameLater(int64_t userId, int64_t day, int64_t week, int64_t points,
                                         int64_t countedGamesPerDay, int64_t nowMillis, PointsWritten written) {
  pointsWrites_.add(PostgresPointsWrites::Write{true, userId, day, week, points, countedGamesPerDay, nowMillis},
                    std::move(written));
}

void PostgresStore::addChallengePointsLater(int64_t userId, int64_t day, int64_t week, int64_t points,
                                            int64_t nowMillis, PointsWritten written) {
  pointsWrites_.add(PostgresPointsWrites::Write{false, userId, day, week, points, 0, nowMillis}, std::move(written));
}

// Called by the lanes of pointsWrites_, possibly for several groups at once, each with a different
// set of players. The results keep the order of the writes, as applyAndAnswer pairs them by index.
std::vector<PostgresPointsWrites::Result> PostgresStore::addPoints(const std::vector<PostgresPointsWrites::Write>& writes) {
  return runOn(writesPool_, "point writes", [&](pqxx::connection& connection) {
    std::vector<PostgresPointsWrites::Result> results;
    try {
      // addTogether finishes before the first result is added, so if it throws, results is still
      // empty for the second attempt below.
      for (const PointsOutcome& outcome : addTogether(connection, writes)) results.push_back({outcome, nullptr});
      return results;
    } catch (const pqxx::sql_error&) {
      // A group of one has already been tried alone, so trying again would only repeat the
      // failure.
      if (writes.size() == 1) throw;
    }
    // The group was refused as a whole and nothing of it was kept: a write the database refuses
    // (a total beyond bigint, an unknown player) or a deadlock with another process's group. Each
    // write is tried alone, so only a write that fails on its own fails.
    for (const PostgresPointsWrites::Write& write : writes) {
      // Each write now commits by itself and in the order asked, so a player's later write still
      // builds on the earlier one.
      try {
        results.push_back({addTogether(connection, {write}).front(), nullptr});
      } catch (const pqxx::sql_error& failure) {
        // The failure takes its write's place among the results, so the loop goes on and the other
        // writes keep their own outcomes.
        results.push_back(
            {{}, std::make_exception_ptr(StoreError("PostgreSQL point writes failed: " + describeFailure(failure)))});
      }
    }
    return results;
  });
}

int64_t PostgresStore::freePlayCount(int64_t userId, int64_t day) {
  return run("free-play count", [&](pqxx::connection& connection) -> int64_t {
    pqxx::nontransaction tx(connection);
    pqxx::result rows = tx.exec_prepared("free_play_count", userId, day);
    // A day without a row is a day without free-play games.
    return rows.empty() ? 0 : rows[0][0].as<int64_t>();
  });
}

bool PostgresStore::markChallengeDone(int64_t userId, int64_t challengeVersion, int64_t nowMillis) {
  return run("challenge completion", [&](pqxx::connection& connection) {
    pqxx::nontransaction tx(connection);
    // The statement returns a row only when it inserted one, so the first completion gives true
    // and a repeated one false.
    return !tx.exec_prepared("challenge_mark", userId, challengeVersion, nowMillis).empty();
  });
}

bool PostgresStore::isChallengeDone(int64_t userId, int64_t challengeVersion) {
  return run("challenge status", [&](pqxx::connection& connection) {
    pqxx::nontransaction tx(connection);
    return !tx.exec_prepared("challenge_is_done", userId, challengeVersion).empty();
  });
}

std::vector<int64_t> PostgresStore::fixDailyChallenge(int64_t day, const std::vector<int64_t>& proposedPictureIds) {
  return run("daily challenge", [&](pqxx::connection& connection) {
    // Once a day has its pictures they never change, so most calls need one read and no lock.
    {
      // The inner block ends this transaction object before the one below begins, because a
      // connection allows one at a time.
      pqxx::nontransaction read(connection);
      std::vector<int64_t> ids;
      for (const pqxx::row& row : read.exec_prepared("daily_pictures", day)) ids.push_back(row[0].as<int64_t>());
      // Without a proposal there is nothing to store, so a day not chosen yet gives an empty list
      // and stays open for a later call.
      if (!ids.empty() || proposedPictureIds.empty()) return ids;
    }
    pqxx::work tx(connection);
    // The lock key is the day folded into 32 bits; two days sharing a key only wait for each other.
    tx.exec_prepared("daily_lock", static_cast<int32_t>(static_cast<uint32_t>(day)));
    std::vector<int64_t> ids;
    // Read again under the lock: another process may have stored its choice since the first read.
    // That choice then wins over the proposal, so all callers get the same pictures.
    for (const pqxx::row& row : tx.exec_prepared("daily_pictures", day)) ids.push_back(row[0].as<int64_t>());
    if (ids.empty() && !proposedPictureIds.empty()) {
      // The order of the proposal is kept as positions from 0: the ids {40, 12} are stored at 0
      // and 1, and later reads sort by position.
      tx.exec_prepared("daily_insert", day, P::bigintArray(proposedPictureIds));
      ids = proposedPictureIds;
    }
    // The commit releases the lock together with making the rows visible, so the next holder finds
    // them.
    tx.commit();
    return ids;
  });
}

std::vector<PictureRecord> PostgresStore::allPictures() {
  return run("picture list", [](pqxx::connection& connection) {
    pqxx::nontransaction tx(connection);
    std::vector<PictureRecord> pictures;
    for (const pqxx::row& row : tx.exec_prepared("pictures_all")) pictures.push_back(pictureFrom(row));
    return pictures;
  });
}

std::vector<PictureRecord> PostgresStore::picturesByIds(const std::vector<int64_t>& ids) {
  if (ids.empty()) return {};
  std::unordered_map<int64_t, PictureRecord> found = run("picture lookup", [&](pqxx::connection& connection) {
    pqxx::nontransaction tx(connection);
    std::unordered_map<int64_t, PictureRecord> byId;
    for (const pqxx::row& row : tx.exec_prepared("pictures_by_ids", P::bigintArray(ids))) {
      PictureRecord picture = pictureFrom(row);
      byId.emplace(picture.id, std::move(picture));
    }
    return byId;
  });
  // The database returns the rows in no promised order, so the list is built again in the order of
  // ids. An unknown id is skipped and a repeated one gives its picture again: {5, 3, 5} without a
  // picture 3 gives picture 5 twice.
  std::vector<PictureRecord> pictures;
  for (int64_t id : ids) {
    auto it = found.find(id);
    if (it != found.end()) pictures.push_back(it->second);
  }
  return pictures;
}

// The flag selects one side only: false gives the pictures not allowed in free play, not the full
// list.
std::vector<int64_t> PostgresStore::pictureIds(bool allowedFreePlay) {
  return run("picture ids", [&](pqxx::connection& connection) {
    pqxx::nontransaction tx(connection);
    std::vector<int64_t> ids;
    for (const pqxx::row& row : tx.exec_prepared("picture_ids", allowedFreePlay)) ids.push_back(row[0].as<int64_t>());
    return ids;
  });
}

std::optional<int64_t> PostgresStore::pictureIdByImagePath(const std::string& imagePath) {
  return run("picture lookup", [&](pqxx::connection& connection) -> std::optional<int64_t> {
    pqxx::nontransaction tx(connection);
    // The statement itself rules out an empty path, so a picture stored without one is never found
    // this way.
    pqxx::result rows = tx.exec_prepared("picture_id_by_path", P::text(imagePath));
    if (rows.empty()) return std::nullopt;
    return rows[0][0].as<int64_t>();
  });
}

std::optional<int64_t> PostgresStore::addPicture(const PictureRecord& picture, int64_t nowMillis) {
  return run("picture addition", [&](pqxx::connection& connection) -> std::optional<int64_t> {
    pqxx::nontransaction tx(connection);
    pqxx::result rows = execPicture(tx, "picture_insert", picture, nowMillis);
    // An empty result means that a unique key is already in use and nothing was added.
    if (rows.empty()) return std::nullopt;
    return rows[0][0].as<int64_t>();
  });
}

ImportOutcome PostgresStore::importCataloguePicture(const PictureRecord& picture, int64_t nowMillis) {
  // The path is what ties a picture to its stored row from one import to the next; without it
  // there is nothing to match.
  if (picture.imagePath.empty()) throw StoreError("a bundled picture needs its image path");
  return run("catalogue import", [&](pqxx::connection& connection) {
    pqxx::work tx(connection);
    // Taken before the lookup, because FOR UPDATE can lock only a row that exists. Without this
    // lock two imports of the same new picture could both find no row and both try to insert.
    tx.exec_prepared("catalogue_lock");
    pqxx::result rows = tx.exec_prepared("picture_by_path_locked", P::text(picture.imagePath));
    ImportOutcome outcome;
    if (rows.empty()) {
      // The throw leaves the transaction without a commit, which undoes it and releases the lock.
      if (execPicture(tx, "picture_insert", picture, nowMillis).empty()) {
        throw StoreError("a picture with the same url is already in the catalogue");
      }
      outcome = ImportOutcome::ADDED;
    } else {
      PictureRecord stored = pictureFrom(rows[0]);
      // An equal picture is not written, so its change time stays and catalogueChangedAtMillis
      // does not move when the same catalogue is imported again.
      if (sameContent(stored, picture)) {
        outcome = ImportOutcome::UNCHANGED;
      } else {
        PictureRecord updated = picture;
        updated.imagePath = stored.imagePath;
        // picture_update takes the id as $1 and then the content without the image path, which
        // stays as stored.
        tx.exec_prepared("picture_update", stored.id, P::text(updated.category), P::text(updated.url),
                         updated.shouldBeScaled, updated.allowedFreePlay, updated.challengeVersion,
                         P::text(updated.options[0].name), updated.options[0].correct, P::text(updated.options[1].name),
                         updated.options[1].correct, P::text(updated.options[2].name), updated.options[2].correct,
                         P::text(updated.options[3].name), updated.options[3].correct, updated.width, updated.height,
                         nowMillis);
        outcome = ImportOutcome::UPDATED;
      }
    }
    tx.commit();
    return outcome;
  });
}

int64_t PostgresStore::catalogueChangedAtMillis() {
  return run("catalogue time", [](pqxx::connection& connection) {
    pqxx::nontransaction tx(connection);
    // COALESCE turns the missing maximum of an empty catalogue into 0, so there is always a number
    // to read.
    return tx.exec_prepared("catalogue_changed")[0][0].as<int64_t>();
  });
}

std::map<int64_t, int64_t> PostgresStore::sentPictures(int64_t userId) {
  return run("sent pictures", [&](pqxx::connection& connection) {
    pqxx::nontransaction tx(connection);
    std::map<int64_t, int64_t> sent;
    for (const pqxx::row& row : tx.exec_prepared("sent_pictures", userId)) {
      sent[row[0].as<int64_t>()] = row[1].as<int64_t>();
    }
    return sent;
  });
}

void PostgresStore::recordSentPictures(int64_t userId, const std::vector<int64_t>& pictureIds, int64_t nowMillis) {
  if (pictureIds.empty()) return;
  run("sent pictures", [&](pqxx::connection& connection) {
    pqxx::nontransaction tx(connection);
    // The statement drops repeated ids, since one upsert may not change the same row twice. A
    // picture sent before keeps its row and gets the new time.
    tx.exec_prepared("sent_record", userId, P::bigintArray(pictureIds), nowMillis);
  });
}

std::map<std::string, std::string> PostgresStore::configValues() {
  return run("configuration", [](pqxx::connection& connection) {
    pqxx::nontransaction tx(connection);
    std::map<std::string, std::string> values;
    for (const pqxx::row& row : tx.exec_prepared("config_all")) {
      values[row[0].as<std::string>()] = row[1].as<std::string>();
    }
    return values;
  });
}

void PostgresStore::setConfigValue(const std::string& key, const std::string& value, int64_t nowMillis) {
  run("configuration", [&](pqxx::connection& connection) {
    pqxx::nontransaction tx(connection);
    // A history row is written even when the new value equals the old one; for a key not stored
    // yet its old value is NULL.
    tx.exec_prepared("config_set", P::text(key), P::text(value), nowMillis);
  });
}

bool PostgresStore::unsetConfigValue(const std::string& key, int64_t nowMillis) {
  return run("configuration", [&](pqxx::connection& connection) {
    pqxx::nontransaction tx(connection);
    // A row comes back only if the key was stored. Removing an absent key gives false and leaves
    // no trace in the history.
    return !tx.exec_prepared("config_unset", P::text(key), nowMillis).empty();
  });
}

// The start time is included, so a change made exactly at sinceMillis is returned.
std::vector<ConfigChange> PostgresStore::configChangesSince(int64_t sinceMillis) {
  return run("configuration history", [&](pqxx::connection& connection) {
    pqxx::nontransaction tx(connection);
    std::vector<ConfigChange> changes;
    for (const pqxx::row& row : tx.exec_prepared("config_changes_since", sinceMillis)) {
      ConfigChange change;
      change.key = row[0].as<std::string>();
      // NULL means that the key had no value before the change, or has none after it. The field is
      // then left as constructed, since reading NULL as a string would throw.
      if (!row[1].is_null()) change.oldValue = row[1].as<std::string>();
      if (!row[2].is_null()) change.newValue = row[2].as<std::string>();
      change.changedAtMillis = row[3].as<int64_t>();
      changes.push_back(std::move(change));
    }
    return changes;
  });
}

void PostgresStore::addAnalyticsEvents(const std::vector<AnalyticsEventRecord>& events, int64_t keepAtMost) {
  if (events.empty()) return;
  std::vector<std::string> names, parameters, userIds, properties;
  std::vector<int64_t> clientTimes, receivedAt;
  for (const AnalyticsEventRecord& event : events) {
    names.push_back(event.name);
    parameters.push_back(event.parametersJson);
    clientTimes.push_back(event.clientTime);
    userIds.push_back(event.userId);
    properties.push_back(event.userPropertiesJson);
    receivedAt.push_back(event.receivedAtMillis);
  }
  std::string nameArray = P::textArray(names), parameterArray = P::textArray(parameters),
              userArray = P::textArray(userIds), propertyArray = P::textArray(properties);
  run("analytics intake", [&](pqxx::connection& connection) {
    // The insert and the trim share a transaction, so readers never see the table grown beyond the
    // limit by this call.
    pqxx::work tx(connection);
    tx.exec_prepared("analytics_insert", nameArray, parameterArray, P::bigintArray(clientTimes), userArray,
                     propertyArray, P::bigintArray(receivedAt));
    // The trim looks up the newest id that is past the limit and deletes from there down. With ids
    // 1 to 5 and a limit of 3, the offset skips 5, 4 and 3, finds 2, and rows 1 and 2 go. With no
    // more rows than the limit it finds none and deletes nothing. A limit of 0 empties the table,
    // the new events included, and a negative one is raised to 0 because PostgreSQL refuses a
    // negative OFFSET.
    tx.exec_prepared("analytics_trim", std::max<int64_t>(keepAtMost, 0));
    tx.commit();
  });
}

std::vector<std::pair<std::string, int64_t>> PostgresStore::analyticsEventCounts() {
  return run("analytics counts", [](pqxx::connection& connection) {
    pqxx::nontransaction tx(connection);
    std::vector<std::pair<std::string, int64_t>> counts;
    for (const pqxx::row& row : tx.exec_prepared("analytics_counts")) {
      counts.emplace_back(row[0].as<std::string>(), row[1].as<int64_t>());
    }
    return counts;
  });
}

void PostgresStore::addCrashReports(const std::vector<CrashReportRecord>& reports, int64_t keepAtMost) {
  if (reports.empty()) return;
  std::vector<std::string> userIds, kinds, messages, details;
  std::vector<int64_t> clientTimes, receivedAt;
  for (const CrashReportRecord& report : reports) {
    userIds.push_back(report.userId);
    kinds.push_back(report.kind);
    messages.push_back(report.message);
    details.push_back(report.detailsJson);
    clientTimes.push_back(report.clientTime);
    receivedAt.push_back(report.receivedAtMillis);
  }
  std::string userArray = P::textArray(userIds), kindArray = P::textArray(kinds),
              messageArray = P::textArray(messages), detailArray = P::textArray(details);
  run("crash intake", [&](pqxx::connection& connection) {
    pqxx::work tx(connection);
    tx.exec_prepared("crash_insert", userArray, kindArray, messageArray, detailArray, P::bigintArray(clientTimes),
                     P::bigintArray(receivedAt));
    // Works like the trim of the analytics events: the newest keepAtMost reports stay, counting
    // those just inserted.
    tx.exec_prepared("crash_trim", std::max<int64_t>(keepAtMost, 0));
    tx.commit();
  });
}

std::vector<CrashReportRecord> PostgresStore::recentCrashReports(int limit) {
  return run("crash reports", [&](pqxx::connection& connection) {
    pqxx::nontransaction tx(connection);
    std::vector<CrashReportRecord> reports;
    // The reports come with the highest id first, so a small limit gives the latest ones.
    for (const pqxx::row& row : tx.exec_prepared("crash_recent", std::max(limit, 0))) reports.push_back(reportFrom(row));
    return reports;
  });
}

std::optional<CrashReportRecord> PostgresStore::crashReport(int64_t id) {
  return run("crash report", [&](pqxx::connection& connection) -> std::optional<CrashReportRecord> {
    pqxx::nontransaction tx(connection);
    pqxx::result rows = tx.exec_prepared("crash_report", id);
    if (rows.empty()) return std::nullopt;
    return reportFrom(rows[0]);
  });
}

// The constructor already migrates the database, so a migration that fails throws from here and
// not from the first call on the store.
std::unique_ptr<Store> openPostgresStore(const std::string& url) { return std::make_unique<PostgresStore>(url); }

}  // namespace peelora::server
