/*
 * Holds the behaviour that a store has to show whatever database lies behind it, as parameterized
 * tests that run for each harness given to them. The tests work through store() from the fixture,
 * use reopen() to see what lasts, and go to harness_ only to rewrite stored data directly. Days,
 * weeks and times are plain arguments, so a test picks small numbers and no clock takes part. Most
 * checks read back through a different method than the one that wrote.
 */
#include "tests/server/StoreContract.hpp"

#include <algorithm>
#include <optional>
#include <thread>
#include <vector>

#include "server/domain/UserNames.hpp"

namespace peelora::server::testing {

// GoogleTest otherwise reports a failure when a test program contains this suite but gives it no
// harness.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(StoreContractTest);

namespace {

// Only category, url and the free-play flag vary; a test that needs an image path or a challenge
// version sets it on the returned record.
PictureRecord picture(const std::string& category, const std::string& url, bool freePlay) {
  PictureRecord p;
  p.category = category;
  p.url = url;
  p.allowedFreePlay = freePlay;
  p.shouldBeScaled = true;
  p.options = {OptionRecord{"Fox", true}, OptionRecord{"Cat", false}, OptionRecord{"Dog", false},
               OptionRecord{"Owl", false}};
  p.width = 550;
  p.height = 600;
  return p;
}

}  // namespace

// Uses the name as its own key and skeleton, so names must differ within a test. A failed creation
// is reported and gives 0, since ASSERT cannot be used in a function that returns a value.
int64_t StoreContractTest::newUser(const std::string& deviceId, const std::string& username) {
  CreateUserResult result = store().createUser(deviceId, username, {username, username}, 1000);
  EXPECT_EQ(result.outcome, CreateUserOutcome::CREATED);
  return result.user ? result.user->id : 0;
}

TEST_P(StoreContractTest, OpensAtTheCurrentSchemaVersionAndKeepsDataWhenReopened) {
  EXPECT_EQ(store().schemaVersion(), STORE_SCHEMA_VERSION);
  int64_t id = newUser("device-1", "player1");
  store().addFreePlayGame(id, 100, 14, 70, 10, 5000);
  store().setConfigValue("share_link", "https://example.test/x", 1000);
  // The id taken before this stays valid, as the weekly points are looked up by it afterwards.
  reopen();
  EXPECT_EQ(store().schemaVersion(), STORE_SCHEMA_VERSION);
  ASSERT_TRUE(store().userByDeviceId("device-1"));
  EXPECT_EQ(store().weeklyPoints(id, 14), 70);
  EXPECT_EQ(store().configValues().at("share_link"), "https://example.test/x");
}

TEST_P(StoreContractTest, AccountsAreUniqueByDeviceAndByNameKey) {
  CreateUserResult first = store().createUser("device-1", "Player", {"player", "player"}, 1000);
  ASSERT_EQ(first.outcome, CreateUserOutcome::CREATED);
  ASSERT_TRUE(first.user);
  EXPECT_EQ(first.user->username, "Player");
  EXPECT_EQ(first.user->deviceId, "device-1");

  // The store compares the key it is given and not the spelling of the name: PLAYER comes with the
  // key of Player and is refused.
  CreateUserResult sameKey = store().createUser("device-2", "PLAYER", {"player", "player"}, 1001);
  EXPECT_EQ(sameKey.outcome, CreateUserOutcome::NAME_TAKEN);
  EXPECT_FALSE(store().userByDeviceId("device-2"));

  // The device is already known, so the new name is not used and the caller gets the existing
  // account back.
  CreateUserResult sameDevice = store().createUser("device-1", "Another", {"another", "another"}, 1002);
  EXPECT_EQ(sameDevice.outcome, CreateUserOutcome::DEVICE_HAS_ACCOUNT);
  ASSERT_TRUE(sameDevice.user);
  EXPECT_EQ(sameDevice.user->id, first.user->id);
  // Neither refused attempt left a row behind.
  EXPECT_EQ(store().userCount(), 1);

  auto found = store().userByDeviceId("device-1");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->username, "Player");
  EXPECT_FALSE(found->isPremium);
  EXPECT_FALSE(store().userByDeviceId("nobody"));
}

TEST_P(StoreContractTest, ANewNameIsRefusedWhenItsKeyOrItsSkeletonIsTaken) {
  ASSERT_EQ(store().createUser("device-1", "Player", {"player", "p1ayer"}, 1).outcome, CreateUserOutcome::CREATED);
  // The key is new and only the skeleton clashes; the next line has it the other way round.
  EXPECT_EQ(store().createUser("device-2", "x", {"other", "p1ayer"}, 2).outcome, CreateUserOutcome::NAME_TAKEN);
  EXPECT_EQ(store().createUser("device-3", "x", {"player", "other"}, 3).outcome, CreateUserOutcome::NAME_TAKEN);
  // The word other was the key of one refused attempt and the skeleton of another. That it can be
  // used now shows that a refusal reserves nothing.
  EXPECT_EQ(store().createUser("device-4", "Other", {"other", "other"}, 4).outcome, CreateUserOutcome::CREATED);
  EXPECT_EQ(store().userCount(), 2);
}

// Data from before names had skeletons: two old names that now look alike both stay, with the
// skeleton computed for each, and the next new name that looks like them is refused.
TEST_P(StoreContractTest, MigratingStoredNamesKeepsOldLookAlikesAndRefusesTheNextOne) {
  // The store must be closed first, because the tables are changed underneath it.
  close();
  // Back to the layout of version 1: without the later tables and columns.
  harness_->execute(
      "DROP TABLE config_changes; DROP INDEX users_name_skeleton; ALTER TABLE users DROP COLUMN name_skeleton; "
      "DROP INDEX IF EXISTS free_play_days_day; DROP INDEX challenge_points_day; DROP INDEX users_created; "
      "DROP INDEX analytics_events_name_time; DROP TABLE IF EXISTS points_log;");
  harness_->setSchemaVersion(1);
  // The literals are split after \x9F because a hex escape takes in every hex digit that follows,
  // and the e12 of the name would become part of it. The rows have no skeleton, as version 1 had
  // no column for it.
  harness_->execute(
      "INSERT INTO users (device_id, username, username_key, created_at) VALUES "
      "('old-1', 'Stra\xC3\x9F" "e12', 'stra\xC3\x9F" "e12', 1), ('old-2', 'strasse12', 'strasse12', 2), "
      "('old-3', 'paypal99', 'paypal99', 3)");
  reopen();
  EXPECT_EQ(store().schemaVersion(), STORE_SCHEMA_VERSION);
  EXPECT_TRUE(store().userByDeviceId("old-1"));
  EXPECT_TRUE(store().userByDeviceId("old-2"));
  // Uses the real key and skeleton functions, so that new names are compared with what the
  // migration computed for the old ones. key() is dereferenced unchecked, so each name here must
  // be one that has a key.
  auto create = [&](const std::string& device, const std::string& name) {
    return store().createUser(device, name, {*UserNames::key(name), UserNames::skeleton(name)}, 10).outcome;
  };
  EXPECT_EQ(create("new-1", "STRASSE12"), CreateUserOutcome::NAME_TAKEN);
  EXPECT_EQ(create("new-2", "p\xD0\xB0ypal99"), CreateUserOutcome::NAME_TAKEN);  // a Cyrillic a
  EXPECT_EQ(create("new-3", "Newcomer12"), CreateUserOutcome::CREATED);
  // Three old accounts and one new one: the migration dropped none of the look-alikes.
  EXPECT_EQ(store().userCount(), 4);
}

TEST_P(StoreContractTest, WeeklyTopRanksByPointsThenByWhoReachedThemFirst) {
  int64_t a = newUser("d-a", "aaaaaa");
  int64_t b = newUser("d-b", "bbbbbb");
  int64_t c = newUser("d-c", "cccccc");
  int64_t d = newUser("d-d", "dddddd");
  // b reaches 50 points before a does, although a has the older account, so a tie broken by
  // account order would be noticed.
  store().addChallengePoints(b, 1, 7, 50, 2000);
  store().addChallengePoints(a, 1, 7, 50, 3000);
  store().addChallengePoints(c, 1, 7, 80, 4000);
  store().addChallengePoints(d, 1, 8, 500, 4000);  // another week

  std::vector<RankedPlayer> top = store().weeklyTop(7, 100);
  ASSERT_EQ(top.size(), 3u);
  EXPECT_EQ(top[0].userId, c);
  EXPECT_EQ(top[1].userId, b);  // 50 reached before a's 50
  EXPECT_EQ(top[2].userId, a);
  EXPECT_EQ(top[1].username, "bbbbbb");
  EXPECT_EQ(top[1].points, 50);
  EXPECT_EQ(top[1].reachedAtMillis, 2000);

  // The limit cuts the list after ranking; a week without points gives an empty list.
  EXPECT_EQ(store().weeklyTop(7, 2).size(), 2u);
  EXPECT_TRUE(store().weeklyTop(9, 100).empty());
}

TEST_P(StoreContractTest, FreePlayGamesCountEveryGameButAddOnlyUpToTheDailyLimit) {
  int64_t id = newUser("device-1", "player1");
  for (int game = 1; game <= 11; ++game) {
    // The arguments after the id are day, week, points, daily limit and time. With a limit of 10,
    // game 11 returns count 11, added false and still 100 points.
    PointsOutcome outcome = store().addFreePlayGame(id, 20, 3, 10, 10, 1000 + game);
    EXPECT_EQ(outcome.freePlayCount, game);
    EXPECT_EQ(outcome.added, game <= 10) << "game " << game;
    EXPECT_EQ(outcome.weeklyPoints, 10 * std::min(game, 10));
  }
  EXPECT_EQ(store().freePlayCount(id, 20), 11);
  EXPECT_EQ(store().freePlayCount(id, 21), 0);
  EXPECT_EQ(store().addFreePlayGame(id, 21, 3, 5, 10, 9000).freePlayCount, 1);  // a new day starts at 1
  // 100 points from the first day and 5 from the second: the limit is per day, the sum per week.
  EXPECT_EQ(store().weeklyPoints(id, 3), 105);
}

TEST_P(StoreContractTest, ReachedAtMovesOnlyWhenPointsGrow) {
  int64_t a = newUser("d-a", "aaaaaa");
  int64_t b = newUser("d-b", "bbbbbb");
  store().addFreePlayGame(a, 1, 1, 30, 10, 1000);
  store().addFreePlayGame(b, 1, 1, 30, 10, 2000);
  // A game without points is counted and keeps a ahead.
  EXPECT_TRUE(store().addFreePlayGame(a, 1, 1, 0, 10, 3000).added);
  std::vector<RankedPlayer> top = store().weeklyTop(1, 10);
  ASSERT_EQ(top.size(), 2u);
  EXPECT_EQ(top[0].userId, a);
  // Had the game at 3000 moved the time, b with the same 30 points at 2000 would now lead.
  EXPECT_EQ(top[0].reachedAtMillis, 1000);
}

TEST_P(StoreContractTest, ChallengePointsAreAddedOncePerDay) {
  int64_t id = newUser("device-1", "player1");
  store().addFreePlayGame(id, 5, 1, 10, 10, 1000);
  PointsOutcome first = store().addChallengePoints(id, 5, 1, 400, 2000);
  EXPECT_TRUE(first.added);
  // The outcome of a challenge also reports the day's free-play games, here the one played before
  // it.
  EXPECT_EQ(first.freePlayCount, 1);
  EXPECT_EQ(first.weeklyPoints, 410);
  // The same day again: the points stay at 10 + 400 = 410 and the outcome still tells the current
  // sum.
  PointsOutcome second = store().addChallengePoints(id, 5, 1, 400, 3000);
  EXPECT_FALSE(second.added);
  EXPECT_EQ(second.weeklyPoints, 410);
  // The next day in the same week is accepted and brings the sum to 510.
  EXPECT_TRUE(store().addChallengePoints(id, 6, 1, 100, 4000).added);
  EXPECT_EQ(store().weeklyPoints(id, 1), 510);
}

TEST_P(StoreContractTest, WeeklyHistoryListsNewestWeekFirst) {
  int64_t a = newUser("d-a", "aaaaaa");
  int64_t b = newUser("d-b", "bbbbbb");
  store().addChallengePoints(a, 1, 3, 10, 1000);
  store().addChallengePoints(a, 20, 5, 20, 2000);
  auto history = store().weeklyHistory({a, b});
  // Every asked player has an entry, so b is present with an empty list.
  ASSERT_EQ(history.size(), 2u);
  EXPECT_EQ(history[a], (std::vector<WeekPoints>{{5, 20}, {3, 10}}));
  EXPECT_TRUE(history[b].empty());
}

TEST_P(StoreContractTest, ChallengeCompletionIsPerUserAndVersion) {
  int64_t a = newUser("d-a", "aaaaaa");
  int64_t b = newUser("d-b", "bbbbbb");
  EXPECT_FALSE(store().isChallengeDone(a, 30));
  EXPECT_TRUE(store().markChallengeDone(a, 30, 1000));
  // The return value tells whether this call made the change, so a repeat gives false while the
  // challenge stays done.
  EXPECT_FALSE(store().markChallengeDone(a, 30, 1001));
  EXPECT_TRUE(store().isChallengeDone(a, 30));
  // Neither another version for the same player nor the same version for another player is
  // touched.
  EXPECT_FALSE(store().isChallengeDone(a, 31));
  EXPECT_FALSE(store().isChallengeDone(b, 30));
}

TEST_P(StoreContractTest, TheFirstDailyChallengeProposalWins) {
  int64_t p1 = *store().addPicture(picture("Animals", "http://x/1.png", false), 1);
  int64_t p2 = *store().addPicture(picture("Animals", "http://x/2.png", false), 1);
  int64_t p3 = *store().addPicture(picture("Animals", "http://x/3.png", false), 1);
  // An empty proposal fixes nothing, which leaves 40 open for the next call.
  EXPECT_TRUE(store().fixDailyChallenge(40, {}).empty());
  // The order of the proposal is part of what is kept: p3 comes before p1 although it was added
  // later.
  EXPECT_EQ(store().fixDailyChallenge(40, {p3, p1}), (std::vector<int64_t>{p3, p1}));
  EXPECT_EQ(store().fixDailyChallenge(40, {p2}), (std::vector<int64_t>{p3, p1}));
  // Once a choice is fixed, an empty proposal simply reads it.
  EXPECT_EQ(store().fixDailyChallenge(40, {}), (std::vector<int64_t>{p3, p1}));
  EXPECT_EQ(store().fixDailyChallenge(41, {p2}), (std::vector<int64_t>{p2}));
}

TEST_P(StoreContractTest, PicturesKeepEveryFieldAndRefuseADuplicateUrl) {
  PictureRecord fox = picture("Animals", "http://x/fox.png", true);
  fox.challengeVersion = 12;
  // Two correct options in one picture show that the flag is kept for each option, not as one
  // answer per picture.
  fox.options[2].correct = true;
  auto id = store().addPicture(fox, 5000);
  ASSERT_TRUE(id);
  EXPECT_FALSE(store().addPicture(picture("Other", "http://x/fox.png", false), 6000));
  EXPECT_TRUE(store().addPicture(picture("Other", "http://x/FOX.png", false), 6000));  // case matters in URLs

  std::vector<PictureRecord> all = store().allPictures();
  ASSERT_EQ(all.size(), 2u);
  // The store assigns the id, so it is the only field filled in before the whole records are
  // compared.
  PictureRecord expected = fox;
  expected.id = *id;
  EXPECT_EQ(all[0], expected);
  EXPECT_EQ(store().catalogueChangedAtMillis(), 6000);

  // The result follows the order asked for, not the order of the ids, and an unknown id is left
  // out without an error.
  auto byIds = store().picturesByIds({all[1].id, 999999, all[0].id});
  ASSERT_EQ(byIds.size(), 2u);
  EXPECT_EQ(byIds[0].id, all[1].id);
  EXPECT_EQ(byIds[1].id, all[0].id);
  // The flag chooses between pictures allowed in free play and the others; neither list contains
  // both.
  EXPECT_EQ(store().pictureIds(true), (std::vector<int64_t>{*id}));
  EXPECT_EQ(store().pictureIds(false), (std::vector<int64_t>{all[1].id}));
}

TEST_P(StoreContractTest, CatalogueImportAddsUpdatesAndLeavesUnchanged) {
  EXPECT_EQ(store().catalogueChangedAtMillis(), 0);
  PictureRecord fox = picture("Animals", "", true);
  fox.imagePath = "images/animals/fox.png";
  EXPECT_EQ(store().importCataloguePicture(fox, 1000), ImportOutcome::ADDED);
  // An import that changes nothing must not move the change time either; the last check would not
  // notice that, as the update at 3000 sets it anew.
  EXPECT_EQ(store().importCataloguePicture(fox, 2000), ImportOutcome::UNCHANGED);
  fox.category = "Wild animals";
  // The image path identifies the picture, so a new category changes the stored record instead of
  // adding a second one.
  EXPECT_EQ(store().importCataloguePicture(fox, 3000), ImportOutcome::UPDATED);
  std::vector<PictureRecord> all = store().allPictures();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].category, "Wild animals");
  EXPECT_EQ(store().pictureIdByImagePath("images/animals/fox.png"), all[0].id);
  EXPECT_FALSE(store().pictureIdByImagePath("images/animals/cat.png"));
  EXPECT_FALSE(store().addPicture(fox, 4000));  // the same bundled image cannot be added twice
  // Still the time of the update: the refused add at 4000 does not count as a change.
  EXPECT_EQ(store().catalogueChangedAtMillis(), 3000);
}

TEST_P(StoreContractTest, SentPicturesRememberTheLatestSend) {
  int64_t id = newUser("device-1", "player1");
  int64_t p1 = *store().addPicture(picture("Animals", "http://x/1.png", true), 1);
  int64_t p2 = *store().addPicture(picture("Animals", "http://x/2.png", true), 1);
  store().recordSentPictures(id, {p1, p2}, 1000);
  // p2 is sent a second time, so its 1000 gives way to 2000 while p1 keeps its own time.
  store().recordSentPictures(id, {p2}, 2000);
  auto sent = store().sentPictures(id);
  EXPECT_EQ(sent, (std::map<int64_t, int64_t>{{p1, 1000}, {p2, 2000}}));
  EXPECT_TRUE(store().sentPictures(newUser("device-2", "player2")).empty());
}

TEST_P(StoreContractTest, ConfigValuesAreSetReplacedAndUnset) {
  store().setConfigValue("freePlay_nrOfPicsPerGame", "6", 1000);
  store().setConfigValue("freePlay_nrOfPicsPerGame", "7", 1500);
  store().setConfigValue("advertisements_on", "true", 1500);
  EXPECT_EQ(store().configValues(),
            (std::map<std::string, std::string>{{"advertisements_on", "true"}, {"freePlay_nrOfPicsPerGame", "7"}}));
  // True only if there was a value to remove; the second unset finds none.
  EXPECT_TRUE(store().unsetConfigValue("advertisements_on", 2000));
  EXPECT_FALSE(store().unsetConfigValue("advertisements_on", 2500));
  EXPECT_EQ(store().configValues().size(), 1u);

  // Every change is kept with its time and the value it replaced; an unset of nothing is none.
  using Value = std::optional<std::string>;
  std::vector<ConfigChange> changes = store().configChangesSince(0);
  // Must stop the test on a mismatch, since the loop below indexes expected by the size of
  // changes.
  ASSERT_EQ(changes.size(), 4u);
  struct Expected {
    std::string key;
    Value oldValue, newValue;
    int64_t at;
  };
  // A missing old value means the key was not set before, a missing new one that it was unset. The
  // two changes at 1500 share a time and must still come in the order they were made.
  const Expected expected[] = {{"freePlay_nrOfPicsPerGame", std::nullopt, "6", 1000},
                               {"freePlay_nrOfPicsPerGame", "6", "7", 1500},
                               {"advertisements_on", std::nullopt, "true", 1500},
                               {"advertisements_on", "true", std::nullopt, 2000}};
  for (size_t i = 0; i < changes.size(); ++i) {
    EXPECT_EQ(changes[i].key, expected[i].key) << i;
    EXPECT_EQ(changes[i].oldValue, expected[i].oldValue) << i;
    EXPECT_EQ(changes[i].newValue, expected[i].newValue) << i;
    EXPECT_EQ(changes[i].changedAtMillis, expected[i].at) << i;
  }
  // The start time is included: both changes at 1500 and the one at 2000 make three.
  EXPECT_EQ(store().configChangesSince(1500).size(), 3u);
  reopen();
  EXPECT_EQ(store().configChangesSince(2000).size(), 1u);
}

TEST_P(StoreContractTest, AnalyticsAndCrashReportsAreCountedAndBounded) {
  std::vector<AnalyticsEventRecord> events;
  for (int i = 0; i < 5; ++i) events.push_back({"guess", "{\"correct\":\"True\"}", 100 + i, "device-1", "{}", 1000});
  events.push_back({"game_finished", "{}", 200, "device-1", "{}", 1000});
  // The second argument caps how many events are kept in all. Six events are well below 1000, so
  // nothing is dropped here.
  store().addAnalyticsEvents(events, 1000);
  EXPECT_EQ(store().analyticsEventCounts(),
            (std::vector<std::pair<std::string, int64_t>>{{"game_finished", 1}, {"guess", 5}}));
  // With the cap at 3, adding a seventh event leaves three in total. Which names remain is not
  // checked, only the sum.
  store().addAnalyticsEvents({{"late", "{}", 300, "device-1", "{}", 2000}}, 3);
  int64_t total = 0;
  for (auto& [name, count] : store().analyticsEventCounts()) total += count;
  EXPECT_EQ(total, 3);

  for (int i = 0; i < 4; ++i) {
    // The cap applies at every call, so the fourth report pushes out the oldest, boom 0.
    store().addCrashReports({{0, "device-1", "exception", "boom " + std::to_string(i), "{}", i, 1000 + i}}, 3);
  }
  std::vector<CrashReportRecord> recent = store().recentCrashReports(10);
  ASSERT_EQ(recent.size(), 3u);
  // Newest first, hence boom 3 at the front and boom 1 at the end.
  EXPECT_EQ(recent[0].message, "boom 3");
  EXPECT_EQ(recent[2].message, "boom 1");
  EXPECT_EQ(recent[0].kind, "exception");
  EXPECT_EQ(store().recentCrashReports(1).size(), 1u);
}

TEST_P(StoreContractTest, ConcurrentGamesOfOnePlayerAreAllCounted) {
  int64_t id = newUser("device-1", "player1");
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      // The limit of 1000 is far above the 8 * 10 = 80 games, so each must be counted and bring
      // its point. A lost update between threads would show as a smaller sum.
      for (int i = 0; i < 10; ++i) store().addFreePlayGame(id, 1, 1, 1, 1000, 1000 + t * 100 + i);
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(store().freePlayCount(id, 1), 80);
  EXPECT_EQ(store().weeklyPoints(id, 1), 80);
}

TEST_P(StoreContractTest, TextIsStoredAsDataNeverAsSql) {
  // The quote would end a string literal if the text were pasted into a statement; the quote in
  // the device id tests that column as well.
  const std::string name = "Robert'); DROP TABLE users;--";
  CreateUserResult result = store().createUser("dev'ice", name, {name, name}, 1);
  ASSERT_EQ(result.outcome, CreateUserOutcome::CREATED);
  auto found = store().userByDeviceId("dev'ice");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->username, name);
  EXPECT_EQ(store().userCount(), 1);
}

TEST_P(StoreContractTest, SeededPlayersAppearInTheirWeek) {
  std::vector<SeedPlayer> players;
  for (int i = 0; i < 150; ++i) {
    // Player i gets i points in week 9, so the ranking is the creation order reversed.
    players.push_back({"seed-" + std::to_string(i), "seeded" + std::to_string(i), "seeded" + std::to_string(i), 9, i,
                       1000 + i});
  }
  store().seedPlayers(players);
  EXPECT_EQ(store().userCount(), 150);
  std::vector<RankedPlayer> top = store().weeklyTop(9, 100);
  ASSERT_EQ(top.size(), 100u);
  EXPECT_EQ(top[0].username, "seeded149");
  // Places run from 149 points downwards, so index 99 holds 149 - 99 = 50.
  EXPECT_EQ(top[99].points, 50);
}

// The pages a starting server fills its caches from: every account once, by id, with its points
// in the asked week only (0 without, also when it has points in another week).
TEST_P(StoreContractTest, PlayersAfterPagesEveryAccountByIdWithItsPointsInTheWeek) {
  std::vector<int64_t> ids;
  for (int i = 0; i < 7; ++i) ids.push_back(newUser("device-" + std::to_string(i), "player" + std::to_string(i)));
  store().addFreePlayGame(ids[1], 100, 14, 40, 10, 5000);
  store().addChallengePoints(ids[4], 100, 14, 300, 5000);
  // Points in week 13 only: this player must still be listed for week 14, with 0.
  store().addFreePlayGame(ids[5], 93, 13, 70, 10, 5000);
  std::vector<KnownPlayer> seen;
  int64_t after = 0;
  for (;;) {
    // Seven accounts in pages of three come as 3, 3 and 1; the empty page after them ends the
    // loop.
    std::vector<KnownPlayer> page = store().playersAfter(after, 14, 3);
    ASSERT_LE(page.size(), 3u);
    if (page.empty()) break;
    seen.insert(seen.end(), page.begin(), page.end());
    // The next page starts after the last id seen, so that account is not repeated. Starting from
    // 0 works because ids are above it.
    after = page.back().id;
  }
  ASSERT_EQ(seen.size(), ids.size());
  for (size_t i = 0; i < ids.size(); ++i) {
    EXPECT_EQ(seen[i].id, ids[i]);
    EXPECT_EQ(seen[i].deviceId, "device-" + std::to_string(i));
    EXPECT_EQ(seen[i].weeklyPoints, i == 1 ? 40 : i == 4 ? 300 : 0) << i;
  }
  // Nothing follows the highest id, so a caller that has read everything gets an empty page, not
  // the last one again.
  EXPECT_TRUE(store().playersAfter(ids.back(), 14, 3).empty());
}

}  // namespace peelora::server::testing
