/*
 * Starts the server as a process of its own and checks what an operator sees from outside: HTTP
 * answers, log lines, exit codes and the effect of signals. The fixture puts a catalogue and a
 * secret file in a temporary directory, serveArguments() turns those paths into a command line,
 * and a client then talks to the port the process reports. Another process writes the log, so a
 * test either stops the server before reading it or polls with waitForLine(). The configuration
 * test serves nothing: it runs one command after another on the same database, each building on
 * what the earlier ones stored.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/server/FixtureCatalogue.hpp"
#include "tests/server/ServerProcess.hpp"
#include "tests/server/TempDir.hpp"
#include "tests/server/TestHttpClient.hpp"

namespace peelora::server::testing {

using nlohmann::json;

namespace {

// Both have the same shape and differ in the first and last groups, so a status code tells which
// of the two is in force.
constexpr const char* SECRET = "11111111-2222-4333-8444-555555555555-66666666-7777-4888-9999-aaaaaaaaaaaa";
constexpr const char* ROTATED = "aaaaaaaa-2222-4333-8444-555555555555-66666666-7777-4888-9999-bbbbbbbbbbbb";

// The server run as an operator runs the service: a secret file, a log file, the access log.
class ServerServiceTest : public ::testing::Test {
 protected:
  // secretFile_ has to be set before writeSecret(), which opens that path. The database and the
  // log are just paths at this point.
  void SetUp() override {
    manifest_ = FixtureCatalogue::write(dir_.path(), 8, 6).string();
    secretFile_ = file("admin-secret");
    writeSecret(SECRET);
    db_ = "sqlite:" + file("server.db");
    log_ = file("server.log");
  }
  std::string file(const std::string& name) const { return (dir_.path() / name).string(); }
  void writeSecret(const std::string& secret) const {
    // The temporary stream is destroyed at the end of this statement, so the text is flushed and
    // the file closed before its mode is set.
    std::ofstream(secretFile_) << secret << "\n";
    ::chmod(secretFile_.c_str(), 0600);
  }
  std::vector<std::string> serveArguments(std::vector<std::string> extra = {}) const {
    std::vector<std::string> arguments{"--listen",          "127.0.0.1:0", "--db",       db_,  "--catalogue",
                                       manifest_,           "--admin-secret-file",      secretFile_, "--log-file",
                                       log_,                "--access-log"};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    return arguments;
  }
  // A file that can't be opened reads as an empty string. waitForLine() relies on this while a
  // renamed log has not been created again.
  static std::string read(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // Tells whether a secret is in force by making a call that needs it: 200 when it is accepted,
  // 403 when it is refused.
  static int adminStatus(TestHttpClient& client, const char* secret) {
    return client.call("getAllPictures", {{"secret", secret}}).status;
  }
  // Signals are taken by the server's own thread; the line it logs says it is done.
  void waitForLine(const std::string& path, const std::string& line) const {
    // Gives up silently after 200 sleeps of 10 ms, about two seconds, and leaves the failure to
    // the caller's next expectation. Text already in the file counts too, so wait for a line that
    // is new to it.
    for (int i = 0; i < 200 && read(path).find(line) == std::string::npos; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

  TempDir dir_;
  std::string manifest_;
  std::string secretFile_;
  std::string db_;
  std::string log_;
};

}  // namespace

TEST_F(ServerServiceTest, ReadyzAndMetricsAnswerForTheOperator) {
  ServerProcess server(serveArguments());
  TestHttpClient client(server.port());
  TestResponse ready = client.request("GET", "/readyz");
  EXPECT_EQ(ready.status, 200);
  EXPECT_EQ(ready.json()["status"], "ready");
  EXPECT_EQ(client.call("getDbMetadata", json::object()).status, 200);
  // The same call twice: the first misses the top list cache and the second hits it, which gives
  // the one miss and one hit expected below.
  EXPECT_EQ(client.call("weeklyTop100", {{"userId", "device-1"}}).status, 200);
  EXPECT_EQ(client.call("weeklyTop100", {{"userId", "device-1"}}).status, 200);
  // A function name the server doesn't know is counted under the route "unknown", not under the
  // name the caller sent.
  EXPECT_EQ(client.call("noSuchFunction", json::object()).status, 404);

  TestResponse metrics = client.request("GET", "/metrics");
  ASSERT_EQ(metrics.status, 200);
  // rfind() from position 0 tests for a prefix, so parameters may follow the version.
  EXPECT_EQ(metrics.header("content-type").rfind("text/plain; version=0.0.4", 0), 0u);
  // The newline after each number makes the match exact: without it, a count of 1 would also match
  // 12.
  for (const char* line : {
           "peelora_http_requests_total{route=\"/readyz\",status=\"200\"} 1\n",
           "peelora_http_requests_total{route=\"/us-east4/getDbMetadata\",status=\"200\"} 1\n",
           "peelora_http_requests_total{route=\"/us-east4/weeklyTop100\",status=\"200\"} 2\n",
           "peelora_http_requests_total{route=\"/us-east4/unknown\",status=\"404\"} 1\n",
           "peelora_http_request_duration_seconds_count{route=\"/us-east4/weeklyTop100\"} 2\n",
           "peelora_http_request_duration_seconds_bucket{route=\"/us-east4/weeklyTop100\",le=\"+Inf\"} 2\n",
           "# TYPE peelora_http_request_duration_seconds histogram\n",
           "peelora_store_errors_total 0\n",
           "peelora_open_connections 1\n",
           "peelora_top_list_cache_misses_total 1\n",
           "peelora_top_list_cache_hits_total 1\n",
       }) {
    EXPECT_NE(metrics.body.find(line), std::string::npos) << line << "\nin:\n" << metrics.body;
  }
  EXPECT_EQ(client.request("POST", "/metrics").status, 405);
}

TEST_F(ServerServiceTest, TheAccessLogNamesRouteStatusAndTimeButNoDeviceOrBody) {
  {
    ServerProcess server(serveArguments({"--log-format", "json"}));
    TestHttpClient client(server.port());
    EXPECT_EQ(client.call("getUserByDeviceId", {{"userId", "secret-device-id-42"}}).status, 200);
    // Stopping first means the process has ended before its log is read.
    EXPECT_EQ(server.stop(SIGTERM), 0);
  }
  const std::string log = read(log_);
  EXPECT_EQ(log.find("secret-device-id-42"), std::string::npos) << log;
  bool sawAccess = false;
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    // With exceptions turned off, a line that is not JSON gives a discarded value, which fails the
    // next check and shows the line.
    json entry = json::parse(line, nullptr, false);
    ASSERT_TRUE(entry.is_object()) << "not one JSON object: " << line;
    EXPECT_TRUE(entry.contains("time") && entry.contains("level") && entry.contains("message")) << line;
    if (entry.value("route", "") == "/us-east4/getUserByDeviceId") {
      sawAccess = true;
      EXPECT_EQ(entry["method"], "POST");
      EXPECT_EQ(entry["status"], 200);
      EXPECT_TRUE(entry["ms"].is_number());
    }
  }
  // Without this flag the test would pass on a log that has no access entry at all.
  EXPECT_TRUE(sawAccess) << log;
}

TEST_F(ServerServiceTest, TextLinesCarryATimestampAndALevelAndTheLevelFilters) {
  {
    ServerProcess server(serveArguments({"--log-level", "warning", "--listen", "0.0.0.0:0"}));
    EXPECT_EQ(server.stop(SIGTERM), 0);
  }
  const std::string log = read(log_);
  EXPECT_EQ(log.find(" INFO "), std::string::npos) << "info lines below the level:\n" << log;
  const std::string warning = "WARNING listening on every address (0.0.0.0) without --public-url";
  ASSERT_NE(log.find(warning), std::string::npos) << log;
  // 2026-12-24T03:20:28.491Z before the level.
  const std::string line = log.substr(0, log.find('\n'));
  // The length is tested first so that the indexes are valid. In the example above, the dash is at
  // 4, the T at 10 and the Z at 23.
  EXPECT_EQ(line.size() > 25 && line[4] == '-' && line[10] == 'T' && line[23] == 'Z', true) << line;
}

TEST_F(ServerServiceTest, SighupReopensTheLogAndReadsTheSecretAgainWithoutDroppingConnections) {
  ServerProcess server(serveArguments());
  TestHttpClient client(server.port());
  // This call also opens the connection, so the count taken next is the one that must not grow.
  EXPECT_EQ(adminStatus(client, SECRET), 200);
  const int connections = client.connectionsOpened();

  // A rename doesn't touch the server's open descriptor, so it goes on writing to the renamed file
  // until the signal makes it open log_ anew. The new secret must be in place before that signal
  // too.
  std::filesystem::rename(log_, log_ + ".1");  // as logrotate does
  writeSecret(ROTATED);
  ASSERT_EQ(::kill(server.pid(), SIGHUP), 0);
  waitForLine(log_, "administration secret read again");

  EXPECT_EQ(adminStatus(client, SECRET), 403);
  EXPECT_EQ(adminStatus(client, ROTATED), 200);
  EXPECT_EQ(client.connectionsOpened(), connections) << "the kept-alive connection was dropped";
  EXPECT_NE(read(log_).find("log file reopened"), std::string::npos);
  EXPECT_NE(read(log_ + ".1").find("serving sqlite:"), std::string::npos);

  // A secret file gone bad keeps the secret in force.
  std::ofstream(secretFile_, std::ios::trunc) << "\n";
  ASSERT_EQ(::kill(server.pid(), SIGHUP), 0);
  // The wait matters here: the rotated secret is accepted before the signal is handled as well, so
  // checking at once would prove nothing.
  waitForLine(log_, "the secret in force stays");
  EXPECT_EQ(adminStatus(client, ROTATED), 200);
  EXPECT_EQ(server.stop(SIGTERM), 0);
}

TEST_F(ServerServiceTest, ASecretFileOthersCanReadOrOfAnotherFormIsWarnedAbout) {
  // Truncating keeps the 0600 mode from SetUp(), hence the explicit chmod. Both warnings come from
  // this one file, and the server still starts and exits with 0.
  std::ofstream(secretFile_, std::ios::trunc) << "short-secret\n";
  ::chmod(secretFile_.c_str(), 0644);
  {
    ServerProcess server(serveArguments());
    EXPECT_EQ(server.stop(SIGTERM), 0);
  }
  const std::string log = read(log_);
  EXPECT_NE(log.find("can be read by every user of this machine"), std::string::npos) << log;
  EXPECT_NE(log.find("not in the agreed form"), std::string::npos) << log;
}

TEST_F(ServerServiceTest, TheServerServesTheRegionItIsGiven) {
  ServerProcess server(serveArguments({"--region", "europe-west1"}));
  TestHttpClient client(server.port());
  // The path is spelled out because the region is part of it, and the same function must be
  // missing under the other region.
  EXPECT_EQ(client.request("POST", "/europe-west1/getDbMetadata", R"({"data":null})").status, 200);
  EXPECT_EQ(client.request("POST", "/us-east4/getDbMetadata", R"({"data":null})").status, 404);
}

TEST_F(ServerServiceTest, ConfigSetChecksEachValueAgainstItsKeyAndListShowsTheDefaults) {
  struct Case {
    std::vector<std::string> arguments;
    int exitCode;
    std::string says;
  };
  // Order matters: 25 is stored before 0 is refused for the same key, and the list at the end must
  // still show 25. The "--" lets -5 through as a value instead of an option.
  const Case cases[] = {
      {{"config", "set", "freePlay_points_goodAnswer", "25"}, 0, "freePlay_points_goodAnswer = 25"},
      {{"config", "set", "freePlay_points_goodAnswer", "0"}, 2, "takes a whole number from 1 to"},
      {{"config", "set", "challenge_points_scratching", "--", "-5"}, 2, "from 1 to"},
      {{"config", "set", "freePlay_nrOfPicsPerGame", "51"}, 2, "from 1 to 50"},
      {{"config", "set", "advertisements_on", "True"}, 2, "takes true or false"},
      {{"config", "set", "advertisements_on", "true"}, 0, "advertisements_on = true"},
      {{"config", "set", "share_link", "ftp://example.test"}, 2, "http:// or https:// link"},
      {{"config", "set", "share_link", "https://example.test/peelora"}, 0, "share_link = https://example.test/peelora"},
      {{"config", "set", "finalScore_low", "two\nlines"}, 2, "one line of text"},
      {{"config", "set", "colour", "red"}, 2, "unknown configuration key \"colour\""},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments{"--db", db_};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    ServerProcess::Result result = ServerProcess::run(arguments);
    EXPECT_EQ(result.exitCode, c.exitCode) << ::testing::PrintToString(c.arguments) << result.err;
    // Both streams are searched together, so a case need not say where its text is printed.
    EXPECT_NE((result.out + result.err).find(c.says), std::string::npos)
        << ::testing::PrintToString(c.arguments) << ": " << result.out << result.err;
  }
  // The catalogue has 8 free-play pictures: a game cannot need more.
  ServerProcess::run({"--db", db_, "import-catalogue", manifest_});
  // 9 is within the fixed range of 1 to 50, so it is the imported catalogue that rules it out.
  ServerProcess::Result tooMany = ServerProcess::run({"--db", db_, "config", "set", "freePlay_nrOfPicsPerGame", "9"});
  EXPECT_EQ(tooMany.exitCode, 2) << tooMany.out;
  EXPECT_NE(tooMany.err.find("at most the catalogue's 8 free-play pictures"), std::string::npos) << tooMany.err;

  ServerProcess::Result list = ServerProcess::run({"--db", db_, "config", "list"});
  EXPECT_NE(list.out.find("freePlay_points_goodAnswer = 25\n"), std::string::npos) << list.out;
  // Both 51 and 9 were refused for this key, so it must still be unset.
  EXPECT_NE(list.out.find("freePlay_nrOfPicsPerGame (not set; default \"5\")\n"), std::string::npos) << list.out;
  ServerProcess::Result usage = ServerProcess::run({"--db", db_, "config"});
  EXPECT_EQ(usage.exitCode, 2);
  EXPECT_NE(usage.err.find("config set KEY VALUE"), std::string::npos) << usage.err;
}

}  // namespace peelora::server::testing
