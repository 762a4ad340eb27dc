// Two peelora-server processes over one PostgreSQL database, as behind a load balancer: every
// answer must be the same whichever process a player reaches.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <fstream>
#include <algorithm>
#include <future>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "tests/server/FixtureCatalogue.hpp"
#include "tests/server/ServerProcess.hpp"
#include "tests/server/TempDir.hpp"
#include "tests/server/TestHttpClient.hpp"
#include "tests/server_postgres/PostgresTestSchema.hpp"

namespace peelora::server::testing {

using nlohmann::json;

namespace {

const char* const SECRET = "2b7d1c9e-5f3a-4e8b-a6d0-9c4f1e2b3a7d";
const char* const PUBLIC_URL = "http://game.test";

// Two servers started with the same arguments share one fresh schema and one catalogue; a_ talks
// to first_ and b_ to second_. The tests mostly write through one client and read through the
// other, so a server that answered from its own memory alone would be caught.
class TwoServersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    schema_ = PostgresTestSchema::create();
    // Skipping returns from SetUp, and the test body does not run either, so the clients that are
    // still null go unused.
    if (!schema_) GTEST_SKIP() << PostgresTestSchema::SKIP_MESSAGE;
    waitUntilClearOfMidnight();  // the tests count a day's games and a week's points
    manifest_ = FixtureCatalogue::write(dir_.path(), 12, 6);
    secretFile_ = (dir_.path() / "admin-secret").string();
    // The temporary stream is closed at the end of this statement, so the secret is on disk before
    // start() passes the path on.
    std::ofstream(secretFile_) << SECRET << "\n";
    first_ = start();
    second_ = start();
    a_ = std::make_unique<TestHttpClient>(first_->port());
    b_ = std::make_unique<TestHttpClient>(second_->port());
  }

  // Port 0 lets the system pick a free port, so both servers, and a later restart, can run on one
  // machine; clients must ask port() afterwards.
  std::unique_ptr<ServerProcess> start() {
    return std::make_unique<ServerProcess>(std::vector<std::string>{
        "--listen", "127.0.0.1:0", "--db", schema_->url(), "--public-url", PUBLIC_URL, "--catalogue",
        manifest_.string(), "--admin-secret-file", secretFile_});
  }

  // Makes an account through the given server and returns its device id.
  std::string newPlayer(TestHttpClient& client, const std::string& name) {
    // Derived from the name, so players with different names within a test never share a device.
    std::string device = "device-" + name;
    json created = client.result("createUser", {{"username", name}, {"deviceId", device}});
    EXPECT_EQ(created["status"], "CREATED") << created.dump();
    return device;
  }

  // Each accepted call counts as one game of the device's day. The whole answer is returned, as
  // callers check either the status or the count.
  static json freePlay(TestHttpClient& client, const std::string& device, int points) {
    return client.result("addPointsToUser",
                         {{"userId", device}, {"pointsToAdd", points}, {"pointsSource", "FREE-PLAY"}});
  }

  static bool listed(const json& top, const std::string& name) {
    for (const json& player : top["topPlayers"]) {
      if (player["username"] == name) return true;
    }
    return false;
  }

  // Members are destroyed in reverse order: clients, then servers, then the directory, and the
  // schema last, once the server objects that use it are gone.
  std::unique_ptr<PostgresTestSchema> schema_;
  TempDir dir_;
  std::filesystem::path manifest_;
  std::string secretFile_;
  std::unique_ptr<ServerProcess> first_, second_;
  std::unique_ptr<TestHttpClient> a_, b_;
};

}  // namespace

TEST_F(TwoServersTest, EveryFunctionAnswersAlikeThroughEitherServer) {
  EXPECT_TRUE(a_->result("getUserByDeviceId", {{"userId", "device-nobody"}}).is_null());
  std::string device = newPlayer(*a_, "Alternating");
  // Differs from the stored name only in case, and the account was made through the other server:
  // the name must still count as taken.
  EXPECT_EQ(b_->result("createUser", {{"username", "alternating"}, {"deviceId", "device-other"}})["status"],
            "USER_ALREADY_EXIST");
  EXPECT_EQ(b_->result("createUser", {{"username", "short"}, {"deviceId", "device-other"}})["status"], "INVALID");
  EXPECT_EQ(b_->result("getUserByDeviceId", {{"userId", device}})["username"], "Alternating");

  EXPECT_EQ(freePlay(*b_, device, 70)["status"], "OK_ADDED");
  json top = a_->result("weeklyTop100", {{"userId", device}});
  EXPECT_EQ(top["playerPoints"], 70);
  EXPECT_TRUE(b_->result("previousWeekTopUsers", nullptr)["topPlayers"].is_array());

  json challenge = a_->result("dailyChallengePictures", {{"userId", device}});
  EXPECT_EQ(challenge["status"], "CHALLENGE-AVAILABLE");
  EXPECT_EQ(b_->result("dailyChallengePictures", {{"userId", device}})["pictures"], challenge["pictures"]);
  // The version is echoed from the answer above instead of being fixed, so the call completes
  // exactly the challenge that was offered. The completion goes through b_ and must show through
  // a_.
  b_->result("markChallengeDone", {{"userId", device}, {"challengeVersion", challenge["challengeVersion"]}});
  EXPECT_EQ(a_->result("dailyChallengePictures", {{"userId", device}})["status"], "CHALLENGE-ALREADY-COMPLETED");

  EXPECT_FALSE(a_->result("freePlayPicturesBundle", {{"userId", device}})["pictures"].empty());
  EXPECT_EQ(a_->result("getDbMetadata", nullptr)["currentWeeklyChallange"],
            b_->result("getDbMetadata", nullptr)["currentWeeklyChallange"]);

  // Only the growth by one is checked, so the test does not depend on how many pictures the
  // catalogue fixture holds.
  size_t before = a_->result("getAllPictures", {{"secret", SECRET}}).size();
  json picture = {{"category", "Animals"}, {"url", "http://admin.test/owl.png"}, {"shouldBeScaled", true},
                  {"allowedFreePlay", true}, {"challengeVersion", -1},
                  {"option1", {{"name", "Owl"}, {"correct", true}}}, {"option2", {{"name", "Cat"}, {"correct", false}}},
                  {"option3", {{"name", "Dog"}, {"correct", false}}}, {"option4", {{"name", "Fox"}, {"correct", false}}}};
  // pictureDto travels as JSON text inside the JSON request, hence dump() instead of the object
  // itself.
  json added = b_->result("addPicture", {{"secret", SECRET}, {"pictureDto", picture.dump()}});
  EXPECT_EQ(added["status"], "ADDED") << added.dump();
  EXPECT_TRUE(added["id"].is_number_integer()) << added.dump();
  EXPECT_EQ(a_->result("getAllPictures", {{"secret", SECRET}}).size(), before + 1);
  // Integer division accepts any status from 400 to 499.
  EXPECT_EQ(a_->call("addPicture", {{"secret", SECRET}, {"pictureDto", picture.dump()}}).status / 100, 4)
      << "the url is in the catalogue now";
  EXPECT_EQ(b_->call("getAllPictures", {{"secret", "wrong"}}).status, 403);
}

TEST_F(TwoServersTest, TheDailyFreePlayLimitHoldsAcrossServers) {
  std::string device = newPlayer(*a_, "LimitedPlayer");
  // Odd games go to b_ and even ones to a_, so separate counts would reach only 6 and 5 and never
  // hit the limit of 10. The 11th game is refused but still reported as number 11.
  for (int game = 1; game <= 11; ++game) {
    json outcome = freePlay(game % 2 == 0 ? *a_ : *b_, device, 10);
    EXPECT_EQ(outcome["freePlayDailyCount"], game);
    EXPECT_EQ(outcome["status"], game <= 10 ? "OK_ADDED" : "NOT-ALLOWED") << "game " << game;
  }
  // Ten accepted games of 10 points make 100; the refused one must add nothing, as seen from both
  // servers.
  EXPECT_EQ(a_->result("weeklyTop100", {{"userId", device}})["playerPoints"], 100);
  EXPECT_EQ(b_->result("weeklyTop100", {{"userId", device}})["playerPoints"], 100);
}

TEST_F(TwoServersTest, ATopListServedByOneServerSoonShowsAWriteMadeThroughTheOther) {
  std::string leader = newPlayer(*a_, "EarlyLeader");
  freePlay(*a_, leader, 40);
  // An assertion that stops the test: unless b has served a list without the newcomer, the wait
  // below would prove nothing about an outdated one.
  ASSERT_TRUE(listed(b_->result("weeklyTop100", {{"userId", leader}}), "EarlyLeader"));  // b now holds a list

  std::string newcomer = newPlayer(*a_, "LateNewcomer");
  freePlay(*a_, newcomer, 90);
  // Polling, not sleeping for game time: b's list may be cached for a short while (1 s by default).
  auto started = std::chrono::steady_clock::now();
  bool seen = false;
  while (!seen && std::chrono::steady_clock::now() - started < std::chrono::seconds(10)) {
    json top = b_->result("weeklyTop100", {{"userId", leader}});
    // Being listed is not enough: 90 points beat the leader's 40, so the newcomer must also come
    // first.
    seen = listed(top, "LateNewcomer") && top["topPlayers"][0]["username"] == "LateNewcomer";
    if (!seen) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
  EXPECT_TRUE(seen) << "the other server still served the old top list after " << waited.count() << " ms";
  std::cout << "the other server listed the write after " << waited.count() << " ms\n";
  // The player's own points are never stale.
  EXPECT_EQ(b_->result("weeklyTop100", {{"userId", newcomer}})["playerPoints"], 90);
}

TEST_F(TwoServersTest, ANameRacedForThroughBothServersGoesToOneDevice) {
  // Which request wins depends on timing, so the race is run ten times, each with a name not used
  // before.
  for (int round = 0; round < 10; ++round) {
    std::string name = "RacedName" + std::to_string(round);
    // name is captured by reference, which holds because both futures are collected before the
    // round ends. Each thread has a client of its own.
    auto call = [&name](TestHttpClient* client, const std::string& device) {
      return client->result("createUser", {{"username", name}, {"deviceId", device}})["status"].get<std::string>();
    };
    auto first = std::async(std::launch::async, call, a_.get(), "device-a-" + name);
    auto second = std::async(std::launch::async, call, b_.get(), "device-b-" + name);
    std::vector<std::string> statuses{first.get(), second.get()};
    // Either server may win; sorting puts "CREATED" first whichever did. Two successes or two
    // refusals both fail the comparison.
    std::sort(statuses.begin(), statuses.end());
    EXPECT_EQ(statuses, (std::vector<std::string>{"CREATED", "USER_ALREADY_EXIST"})) << name;
  }
}

TEST_F(TwoServersTest, AnsweredWritesSurviveAServerKilledOnTheSpot) {
  std::string device = newPlayer(*a_, "Survivor");
  freePlay(*a_, device, 60);
  // SIGKILL cannot be handled, so the process gets no chance to write anything late: whatever it
  // has answered must already be stored.
  first_->stop(SIGKILL);
  // This client was made for the dead server's port; the restarted one gets a port of its own and
  // thus a new client.
  a_.reset();
  EXPECT_EQ(b_->result("getUserByDeviceId", {{"userId", device}})["username"], "Survivor");
  first_ = start();
  a_ = std::make_unique<TestHttpClient>(first_->port());
  EXPECT_EQ(a_->result("weeklyTop100", {{"userId", device}})["playerPoints"], 60);
  // The game before the kill was the first of the day, so a count of 2 shows that the restarted
  // server carries on from the database instead of from zero.
  EXPECT_EQ(freePlay(*a_, device, 5)["freePlayDailyCount"], 2);
}

TEST_F(TwoServersTest, AServerStopsCleanlyOnSigterm) {
  std::string device = newPlayer(*b_, "Graceful");
  // Exit status 0 means the process ended by itself after the signal. The account it created must
  // then be readable through the server that is left.
  EXPECT_EQ(second_->stop(SIGTERM), 0) << second_->errors();
  EXPECT_EQ(a_->result("getUserByDeviceId", {{"userId", device}})["username"], "Graceful");
}

}  // namespace peelora::server::testing
