/*
 * Tests the built server program from outside, as a process of its own: its first line, its
 * open-files limit, what outlasts a kill, and its operator commands. The fixture gives a test its
 * own folder with a catalogue, a secret file and a database path. Restart tests rely on that path:
 * a second server or a stats run opens the database that the first one left. Tests that count a
 * day's games first wait out a nearby midnight, since the process follows the system clock.
 */
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>
#include <utility>  // before Asio

#include <boost/asio/ip/tcp.hpp>

#include "tests/server/FixtureCatalogue.hpp"
#include "tests/server/ServerProcess.hpp"
#include "tests/server/TempDir.hpp"
#include "tests/server/TestHttpClient.hpp"

namespace peelora::server::testing {

using nlohmann::json;

namespace {

constexpr const char* SECRET = "11111111-2222-4333-8444-555555555555-66666666-7777-4888-9999-aaaaaaaaaaaa";

class ServerProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    manifest_ = FixtureCatalogue::write(dir_.path(), 8, 6).string();
    secretFile_ = (dir_.path() / "admin-secret").string();
    std::ofstream(secretFile_) << SECRET << "\n";
    db_ = "sqlite:" + (dir_.path() / "server.db").string();
  }
  std::vector<std::string> serveArguments() const {
    // Port 0 lets the system choose a free port, which the tests read back from the server's first
    // line.
    return {"--listen", "127.0.0.1:0", "--db", db_, "--catalogue", manifest_, "--admin-secret-file", secretFile_};
  }

  TempDir dir_;
  std::string manifest_;
  std::string secretFile_;
  std::string db_;
};

}  // namespace

TEST_F(ServerProcessTest, TheFirstLineNamesTheAddressAndTheSystemChosenPort) {
  ServerProcess server(serveArguments());
  EXPECT_EQ(server.firstLine().rfind("listening on http://127.0.0.1:", 0), 0u) << server.firstLine();
  EXPECT_GT(server.port(), 0);
  TestHttpClient client(server.port());
  EXPECT_EQ(client.request("GET", "/healthz").status, 200);
}

TEST_F(ServerProcessTest, IdleSocketsBeyondTheDescriptorLimitDoNotStarveHealthz) {
  // Soft and hard limit are equal, which leaves no room to raise the soft one; the 1100
  // connections below then exceed the 1024 descriptors the server may hold.
  ServerProcess server(serveArguments(), rlimit{1024, 1024});
  boost::asio::io_context io;
  std::vector<boost::asio::ip::tcp::socket> idle;
  for (int i = 0; i < 1100; ++i) {
    idle.emplace_back(io).connect({boost::asio::ip::make_address("127.0.0.1"), server.port()});
  }
  TestHttpClient client(server.port());
  EXPECT_EQ(client.request("GET", "/healthz").status, 200);
  EXPECT_EQ(client.call("getDbMetadata", json::object()).status, 200);
}

TEST_F(ServerProcessTest, TheOpenFilesLimitIsRaisedToTheHardLimitAtStart) {
  ServerProcess server(serveArguments(), rlimit{1024, 4096});
  std::ifstream limits("/proc/" + std::to_string(server.pid()) + "/limits");
  std::string line;
  // Stops at the row that starts with this label; after the label come the soft and the hard limit
  // as separate fields.
  while (std::getline(limits, line) && line.rfind("Max open files", 0) != 0) {
  }
  std::istringstream fields(line.substr(std::string("Max open files").size()));
  std::string soft, hard;
  fields >> soft >> hard;
  EXPECT_EQ(soft, "4096") << line;
  EXPECT_EQ(hard, "4096") << line;
}

TEST_F(ServerProcessTest, AnsweredWritesSurviveAKillAndARestart) {
  waitUntilClearOfMidnight();
  std::string device = "device-restart";
  int64_t challenge = 0;
  std::string pictureUrl = "http://admin.test/restart.png";
  {
    ServerProcess server(serveArguments());
    TestHttpClient client(server.port());
    ASSERT_EQ(client.result("createUser", {{"username", "Survivor"}, {"deviceId", device}})["status"], "CREATED");
    // One free-play game of 40 points and one challenge of 700 make the 740 weekly points expected
    // after the restart.
    client.result("addPointsToUser", {{"userId", device}, {"pointsToAdd", 40}, {"pointsSource", "FREE-PLAY"}});
    client.result("addPointsToUser", {{"userId", device}, {"pointsToAdd", 700}, {"pointsSource", "DAILY-CHALLENGE"}});
    challenge = client.result("dailyChallengePictures", {{"userId", device}})["challengeVersion"];
    client.result("markChallengeDone", {{"userId", device}, {"challengeVersion", challenge}});
    json picture = {{"category", "Places"}, {"url", pictureUrl}, {"shouldBeScaled", false}, {"allowedFreePlay", true},
                    {"challengeVersion", -1}};
    for (int i = 1; i <= 4; ++i) picture["option" + std::to_string(i)] = {{"name", "Place " + std::to_string(i)}, {"correct", i == 4}};
    client.result("addPicture", {{"pictureDto", picture.dump()}, {"secret", SECRET}});
    ASSERT_EQ(client.request("POST", "/analytics", R"({"events":[{"name":"restart_event"}]})").status, 200);
    ASSERT_EQ(client.request("POST", "/crash",
                             R"({"reports":[{"kind":"exception","exceptionType":"TimeoutError","message":"slow"}]})")
                  .status,
              200);
    // SIGKILL cannot be caught, so the server gets no chance to flush on the way out: what the
    // second server finds was written before the kill.
    EXPECT_EQ(server.stop(SIGKILL), 128 + SIGKILL);
  }
  ServerProcess again(serveArguments());
  TestHttpClient client(again.port());
  json user = client.result("getUserByDeviceId", {{"userId", device}});
  EXPECT_EQ(user["username"], "Survivor");
  EXPECT_EQ(user["currentWeeklyPoints"], 740);
  // Sending 0 points still counts as a game, so the count is the earlier game plus this one, while
  // the weekly points do not change.
  EXPECT_EQ(client.result("addPointsToUser", {{"userId", device}, {"pointsToAdd", 0}, {"pointsSource", "FREE-PLAY"}})
                ["freePlayDailyCount"],
            2);
  json today = client.result("dailyChallengePictures", {{"userId", device}});
  EXPECT_EQ(today["challengeVersion"], challenge);
  EXPECT_EQ(today["status"], "CHALLENGE-ALREADY-COMPLETED");
  json all = client.result("getAllPictures", {{"secret", SECRET}});
  // The fixture's 8 free-play and 6 challenge pictures plus the added one make 15.
  EXPECT_EQ(all.size(), 15u);
  EXPECT_EQ(all.back()["url"], pictureUrl);
  again.stop(SIGTERM);
  ServerProcess::Result stats = ServerProcess::run({"--db", db_, "stats"});
  EXPECT_NE(stats.out.find("restart_event: 1"), std::string::npos) << stats.out;
  EXPECT_NE(stats.out.find("exception TimeoutError: slow"), std::string::npos) << stats.out;
  EXPECT_NE(stats.out.find("players: 1"), std::string::npos) << stats.out;
}

TEST_F(ServerProcessTest, WritesAnsweredUnderLoadUntilAKillAreThereExactlyOnceAfterTheRestart) {
  waitUntilClearOfMidnight();
  constexpr int PLAYERS = 8;
  constexpr int COUNTED = 10;  // free-play games a day that count
  // Each thread writes its own element and the main thread reads after the joins, so the vectors
  // need no lock.
  std::vector<int> answered(PLAYERS, 0);
  std::vector<int> sent(PLAYERS, 0);
  {
    ServerProcess server(serveArguments());
    for (int p = 0; p < PLAYERS; ++p) {
      TestHttpClient client(server.port());
      std::string device = "device-load-" + std::to_string(p);
      ASSERT_EQ(client.result("createUser", {{"username", "Loaded" + std::to_string(p)}, {"deviceId", device}})["status"],
                "CREATED");
    }
    std::atomic<bool> killed{false};
    std::vector<std::thread> players;
    for (int p = 0; p < PLAYERS; ++p) {
      players.emplace_back([&, p] {
        TestHttpClient client(server.port());
        json game = {{"userId", "device-load-" + std::to_string(p)}, {"pointsToAdd", 1}, {"pointsSource", "FREE-PLAY"}};
        while (!killed) {
          // sent rises before the call and answered after a 200, so a game that the kill
          // interrupts shows in sent alone. The number of stored games must therefore lie between
          // the two.
          ++sent[p];
          try {
            if (client.call("addPointsToUser", game).status != 200) return;
          } catch (const std::exception&) {
            return;  // the server is gone
          }
          ++answered[p];
        }
      });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_EQ(server.stop(SIGKILL), 128 + SIGKILL);
    killed = true;
    // Joined before the block ends, as the threads use the server object, and before the counters
    // are read.
    for (std::thread& player : players) player.join();
  }
  ServerProcess again(serveArguments());
  TestHttpClient client(again.port());
  for (int p = 0; p < PLAYERS; ++p) {
    SCOPED_TRACE("player " + std::to_string(p));
    std::string device = "device-load-" + std::to_string(p);
    // Without an answered write the lower bound below would prove nothing.
    ASSERT_GT(answered[p], 0);
    // A player has one write in flight at a time: the one cut off by the kill may or may not be there.
    int games = client.result("addPointsToUser", {{"userId", device}, {"pointsToAdd", 0}, {"pointsSource", "FREE-PLAY"}})
                    ["freePlayDailyCount"].get<int>() - 1;
    // games leaves out the probing call itself. With 57 answered and 58 sent, 57 or 58 are right;
    // fewer means a lost write, more a write applied twice.
    EXPECT_GE(games, answered[p]);
    EXPECT_LE(games, sent[p]);
    // A game is worth 1 point until the daily count is used up, and the probe adds 0: 57 stored
    // games give 10 points, 6 give 6.
    EXPECT_EQ(client.result("getUserByDeviceId", {{"userId", device}})["currentWeeklyPoints"], std::min(games, COUNTED));
  }
  again.stop(SIGTERM);
}

TEST_F(ServerProcessTest, StatsShowsClientTextWithItsControlCharactersEscaped) {
  {
    ServerProcess server(serveArguments());
    TestHttpClient client(server.port());
    // Both texts try to start a line that looks like a further report; the message also carries
    // terminal escapes, the C1 character U+009B and the right-to-left override U+202E.
    json report = {{"kind", "exception"},
                   {"exceptionType", "Fake\r\n  [0] exception"},
                   {"message", "boom\n  [0] exception Forged: line\x1b[2J\x1b[H\u009b31m\u202eright-to-left"}};
    ASSERT_EQ(client.request("POST", "/crash", json{{"reports", {report}}}.dump()).status, 200);
    ASSERT_EQ(client.request("POST", "/analytics", R"({"events":[{"name":"evil\u001b]0;title\u0007"}]})").status, 200);
    server.stop(SIGTERM);
  }
  ServerProcess::Result stats = ServerProcess::run({"--db", db_, "stats"});
  // In UTF-8, U+009B is the bytes C2 9B and U+202E the bytes E2 80 AE, so these three searches
  // look for the raw forms in the output.
  EXPECT_EQ(stats.out.find('\x1b'), std::string::npos) << stats.out;
  EXPECT_EQ(stats.out.find("\xC2\x9B"), std::string::npos) << stats.out;
  EXPECT_EQ(stats.out.find("\xE2\x80\xAE"), std::string::npos) << stats.out;
  EXPECT_NE(stats.out.find("exception Fake\\x0d\\x0a  [0] exception: boom\\x0a  [0] exception Forged: line"
                           "\\x1b[2J\\x1b[H\\u{9b}31m\\u{202e}right-to-left\n"),
            std::string::npos)
      << stats.out;
  EXPECT_NE(stats.out.find("  evil\\x1b]0;title\\x07: 1\n"), std::string::npos) << stats.out;
}

TEST_F(ServerProcessTest, SigtermAndSigintStopCleanlyAndTheSecretIsNeverLogged) {
  for (int signal : {SIGTERM, SIGINT}) {
    ServerProcess server(serveArguments());
    TestHttpClient client(server.port());
    client.call("getAllPictures", {{"secret", SECRET}});
    // A wrong secret that contains the right one would also give it away if refused values were
    // logged.
    client.call("getAllPictures", {{"secret", std::string(SECRET) + "x"}});
    EXPECT_EQ(server.stop(signal), 0);
    EXPECT_EQ(server.errors().find(SECRET), std::string::npos);
    // Looks for the tail from the eleventh character on, which catches a log that masks or cuts
    // off the beginning.
    EXPECT_EQ(server.errors().find(SECRET + 10), std::string::npos);
  }
}

TEST_F(ServerProcessTest, ASecretFileThatCannotBeReadStopsTheStart) {
  ServerProcess::Result result =
      ServerProcess::run({"--listen", "127.0.0.1:0", "--db", db_, "--admin-secret-file", secretFile_ + ".missing"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.err.find("secret"), std::string::npos);
}

TEST_F(ServerProcessTest, OperatorCommandsSetConfigurationImportTheCatalogueAndReport) {
  struct Case {
    std::vector<std::string> arguments;
    int exitCode;
    std::string output;
  };
  // The rows share one database and run in order: share_link is set before it is unset, and the
  // second import finds the 14 pictures (8 + 6) of the first. Status 2 marks a refused value or
  // command line, 1 a manifest that is not there.
  const Case cases[] = {
      {{"--db", db_, "config", "set", "freePlay_nrOfPicsPerGame", "7"}, 0, "freePlay_nrOfPicsPerGame = 7"},
      {{"--db", db_, "config", "set", "share_link", "https://example.test/peelora"}, 0, "share_link ="},
      {{"--db", db_, "config", "set", "freePlay_nrOfPicsPerGame", "seven"}, 2, ""},
      {{"--db", db_, "config", "set", "advertisements_on", "yes"}, 2, ""},
      {{"--db", db_, "config", "set", "no_such_key", "1"}, 2, ""},
      {{"--db", db_, "config", "unset", "share_link"}, 0, "share_link unset"},
      {{"--db", db_, "config", "list"}, 0, "freePlay_nrOfPicsPerGame = 7"},
      {{"--db", db_, "import-catalogue", manifest_}, 0, "14 added"},
      {{"--db", db_, "import-catalogue", manifest_}, 0, "14 unchanged"},
      {{"--db", db_, "import-catalogue", manifest_ + ".missing"}, 1, ""},
      {{"--db", db_, "stats"}, 0, "players: 0"},
      {{"--db", db_, "frobnicate"}, 2, ""},
      {{"--listen", "nowhere"}, 2, ""},
  };
  for (const Case& row : cases) {
    ServerProcess::Result result = ServerProcess::run(row.arguments);
    std::string command;
    for (const std::string& argument : row.arguments) command += argument + " ";
    EXPECT_EQ(result.exitCode, row.exitCode) << command << result.err;
    // An empty expected text is found at position 0, so such rows check the exit status alone.
    EXPECT_NE(result.out.find(row.output), std::string::npos) << command << result.out;
  }
  ServerProcess server({"--listen", "127.0.0.1:0", "--db", db_});
  TestHttpClient client(server.port());
  // share_link is gone and the refused values left no trace, so one key remains, with its number
  // kept as text.
  EXPECT_EQ(client.request("GET", "/config").json(), json({{"values", {{"freePlay_nrOfPicsPerGame", "7"}}}}));
}

}  // namespace peelora::server::testing
