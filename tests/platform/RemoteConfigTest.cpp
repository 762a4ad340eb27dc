/*
 * Tests remote configuration: values from a service laid over built-in defaults, with a cache that
 * limits how often the service is asked. A fetch only brings values in, and they answer reads once
 * activate is called. The HTTP client also keeps its values and the fetch time in a file, so a
 * later client can carry on from them. The fixture supplies the clock and the server's reply,
 * which lets tests expire the cache or break the service without waiting. Conversion of text to
 * typed values and the in-memory client are tested last.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "TestHttpServer.hpp"
#include "platform/services/http/HttpRemoteConfigClient.hpp"
#include "platform/services/memory/MemoryRemoteConfigClient.hpp"

namespace peelora {
namespace {

using test::TestHttpServer;
using namespace std::chrono_literals;

// One default each of integer, boolean and text. Tests tell the sources apart by value: 100 is the
// default points, 250 the served one.
const std::map<std::string, RemoteConfigValue> kDefaults = {
    {"challenge_points_goodAnswer", 100},
    {"advertisements_on", false},
    {"finalScore_midhig", "Great job!"},
};

class HttpRemoteConfigTest : public ::testing::Test {
 protected:
  HttpRemoteConfigTest()
      : dir_(std::filesystem::temp_directory_path() / ("peelora-rc-" + std::to_string(::getpid()))),
        server_([this](const TestHttpServer::Request&) {
          return failing_ ? TestHttpServer::Reply{500, "{}"} : TestHttpServer::Reply{200, reply_};
        }) {
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  ~HttpRemoteConfigTest() override { std::filesystem::remove_all(dir_); }

  // Every client made by one test uses the same file and clock, so making a second one acts as a
  // restart of the game.
  std::unique_ptr<HttpRemoteConfigClient> makeClient() {
    auto client = std::make_unique<HttpRemoteConfigClient>(http_, BackendAddress::fixed(server_.baseUrl()), (dir_ / "remote-config.json").string(),
                                                           [this] { return now_.load(); });
    client->setDefaults(kDefaults);
    return client;
  }

  // Fetch, then activate in the completion as the game's configuration does; waits (network).
  bool refresh(RemoteConfigClient& client) {
    std::promise<bool> done;
    client.fetch(30min, [&](bool ok) {
      // Activation comes before the promise is set, so the new values already answer when refresh
      // returns. The result is that of the fetch, not of activate, and is also true when the cache
      // was fresh enough to skip the request.
      client.activate();
      done.set_value(ok);
    });
    // The callback refers to the local promise and client, so this function has to wait for it
    // before returning.
    auto future = done.get_future();
    EXPECT_EQ(future.wait_for(10s), std::future_status::ready);
    return future.get();
  }

  std::filesystem::path dir_;
  // The server's handler reads this text without a lock, so tests change it before they start a
  // fetch.
  std::string reply_ = R"({"values": {"challenge_points_goodAnswer": "250", "finalScore_midhig": "Superb!"}})";
  std::atomic<bool> failing_{false};
  std::atomic<int64_t> now_{1'700'000'000};
  std::shared_ptr<HttpClient> http_ = std::make_shared<HttpClient>();
  // Declared last so that the reply and the failure flag its handler reads are built before it and
  // destroyed after it.
  TestHttpServer server_;
};

TEST_F(HttpRemoteConfigTest, BeforeAnyFetchEveryKeyReadsItsDefault) {
  auto client = makeClient();
  EXPECT_EQ(client->getInt64("challenge_points_goodAnswer"), 100);
  EXPECT_FALSE(client->getBool("advertisements_on"));
  EXPECT_EQ(client->getString("finalScore_midhig"), "Great job!");
  EXPECT_EQ(client->getValue("finalScore_midhig").source(), RemoteConfigValue::Source::Default);
  // This key ends in an extra "h" and has no default, so it reads as empty text, not as an error.
  EXPECT_EQ(client->getString("finalScore_midhigh"), "");
  EXPECT_EQ(client->info().lastFetchStatus, LastFetchStatus::NoFetchYet);
  EXPECT_EQ(server_.requestCount(), 0u);
}

TEST_F(HttpRemoteConfigTest, FetchedValuesAnswerOnlyAfterActivation) {
  auto client = makeClient();
  std::promise<void> fetched;
  client->fetch(30min, [&](bool) { fetched.set_value(); });
  fetched.get_future().wait_for(10s);

  // The fetch has finished, but reads still give the default until activate is called.
  EXPECT_EQ(client->getInt64("challenge_points_goodAnswer"), 100);
  EXPECT_TRUE(client->activate());
  EXPECT_EQ(client->getInt64("challenge_points_goodAnswer"), 250);
  EXPECT_EQ(client->getString("finalScore_midhig"), "Superb!");
  EXPECT_EQ(client->getValue("finalScore_midhig").source(), RemoteConfigValue::Source::Remote);
  EXPECT_EQ(server_.requests().at(0).method, "GET");
  EXPECT_EQ(server_.requests().at(0).path, "/config");
}

TEST_F(HttpRemoteConfigTest, WithinTheCacheExpirationNoSecondRequestIsMade) {
  auto client = makeClient();
  ASSERT_TRUE(refresh(*client));
  // At 29 minutes the cached values are still good and no request is made. One more minute makes
  // the age exactly 30 minutes, which already counts as expired.
  now_ += 29 * 60;
  ASSERT_TRUE(refresh(*client));
  EXPECT_EQ(server_.requestCount(), 1u);

  now_ += 60;
  ASSERT_TRUE(refresh(*client));
  EXPECT_EQ(server_.requestCount(), 2u);
}

TEST_F(HttpRemoteConfigTest, AFailedFetchKeepsWhatWasActiveAndReportsWhy) {
  auto client = makeClient();
  ASSERT_TRUE(refresh(*client));
  failing_ = true;
  // An hour passes the 30-minute limit, so the client really contacts the failing server instead
  // of answering from its cache.
  now_ += 3600;

  EXPECT_FALSE(refresh(*client));

  EXPECT_EQ(client->getInt64("challenge_points_goodAnswer"), 250);
  EXPECT_EQ(client->info().lastFetchStatus, LastFetchStatus::Failure);
  EXPECT_EQ(client->info().lastFetchFailureReason, FetchFailureReason::Error);
  EXPECT_EQ(client->info().failureMessage, "HTTP 500");
}

TEST_F(HttpRemoteConfigTest, AMalformedReplyIsAFailureThatChangesNothing) {
  // The reply is valid JSON with status 200, but "values" is a list. That is reported as Invalid,
  // where an HTTP error is reported as Error.
  reply_ = R"({"values": ["not", "a", "map"]})";
  auto client = makeClient();
  EXPECT_FALSE(refresh(*client));
  EXPECT_EQ(client->getInt64("challenge_points_goodAnswer"), 100);
  EXPECT_EQ(client->info().lastFetchFailureReason, FetchFailureReason::Invalid);
}

TEST_F(HttpRemoteConfigTest, AnIntegerAboveThirtyTwoBitsIsReadWhole) {
  // This is 2^32 + 100. Cut to 32 bits it becomes 100, which equals the default, so narrowing
  // inside the client would look as if no value had been fetched.
  reply_ = R"({"values": {"challenge_points_goodAnswer": "4294967396"}})";
  auto client = makeClient();
  ASSERT_TRUE(refresh(*client));
  EXPECT_EQ(client->getInt64("challenge_points_goodAnswer"), 4294967396LL);
  EXPECT_EQ(static_cast<int32_t>(client->getInt64("challenge_points_goodAnswer")), 100);
}

TEST_F(HttpRemoteConfigTest, ARestartKeepsTheActivatedValuesAndTheFetchTime) {
  {
    auto client = makeClient();
    ASSERT_TRUE(refresh(*client));
  }
  auto restarted = makeClient();
  // The restarted client reads 250 before any fetch or activate of its own, so the value came from
  // the file.
  EXPECT_EQ(restarted->getInt64("challenge_points_goodAnswer"), 250);
  ASSERT_TRUE(refresh(*restarted));
  // The fetch time was restored too: the clock has not moved, so the second refresh is answered
  // without a request.
  EXPECT_EQ(server_.requestCount(), 1u);
}

TEST_F(HttpRemoteConfigTest, ADamagedStoredConfigurationStartsFromTheDefaultsAndIsReplacedByTheNextFetch) {
  // The cases go from unreadable text to a wrong top-level type, a missing fetch time, and single
  // fields of the wrong type. One bad field is enough to make the client fall back to the
  // defaults.
  const char* damaged[] = {
      "", "not json", "[1, 2]", R"({"fetched": {}, "active": {}})",
      R"({"fetched": {}, "active": {"challenge_points_goodAnswer": 5}, "fetchTime": 1})",
      R"({"fetched": {}, "active": {}, "fetchTime": "soon"})",
      R"({"fetched": {}, "active": {}, "fetchTime": 1, "activated": "yes"})",
  };
  for (const char* text : damaged) {
    {
      std::ofstream out(dir_ / "remote-config.json", std::ios::binary | std::ios::trunc);
      out << text;
    }
    auto client = makeClient();
    EXPECT_EQ(client->getInt64("challenge_points_goodAnswer"), 100) << text;
    ASSERT_TRUE(refresh(*client)) << text;
    // A further client that makes no fetch reads 250, so the damaged file was replaced by a good
    // one.
    EXPECT_EQ(makeClient()->getInt64("challenge_points_goodAnswer"), 250) << text;
  }
}

TEST_F(HttpRemoteConfigTest, ReadsWhileAFetchCompletesAreSafe) {
  auto client = makeClient();
  std::atomic<bool> stop{false};
  std::thread reader([&] {
    while (!stop) {
      const int64_t v = client->getInt64("challenge_points_goodAnswer");
      // A reader may see the value from before or after activation, but nothing in between, such
      // as the 0 of a missing key.
      ASSERT_TRUE(v == 100 || v == 250);
    }
  });
  for (int i = 0; i < 20; ++i) {
    // Moving the clock an hour each round expires the cache, so all 20 rounds make a real fetch
    // while the reader runs.
    now_ += 3600;
    refresh(*client);
  }
  stop = true;
  // The reader uses the client and the flag by reference, so it must end before they go out of
  // scope.
  reader.join();
}

struct Conversion {
  const char* text;
  int64_t asInt;
  bool asBool;
  double asDouble;
};

TEST(RemoteConfigValueTest, TextIsConvertedAsDocumented) {
  // Spaces around a number and a leading plus are accepted, and fractions are cut toward zero, so
  // "-12.9" gives -12. Only "1", "true", "yes" and "on" count as true here, in either case for
  // "TRUE", so "42" is false. A number too large for 64 bits gives 0 as an integer but still reads
  // as 1e20 as a double.
  const Conversion table[] = {
      {"42", 42, false, 42.0},           {" -7 ", -7, false, -7.0},      {"+5", 5, false, 5.0},
      {"12.9", 12, false, 12.9},         {"-12.9", -12, false, -12.9},   {"true", 0, true, 0.0},
      {"TRUE", 0, true, 0.0},            {"1", 1, true, 1.0},            {"yes", 0, true, 0.0},
      {"on", 0, true, 0.0},              {"false", 0, false, 0.0},       {"", 0, false, 0.0},
      {"abc", 0, false, 0.0},            {"9223372036854775807", INT64_MAX, false, 9223372036854775807.0},
      {"99999999999999999999", 0, false, 1e20},
  };
  for (const Conversion& c : table) {
    RemoteConfigValue v(c.text);
    EXPECT_EQ(v.asInt64(), c.asInt) << c.text;
    EXPECT_EQ(v.asBool(), c.asBool) << c.text;
    EXPECT_DOUBLE_EQ(v.asDouble(), c.asDouble) << c.text;
    // The text is kept as it came: " -7 " still has its spaces.
    EXPECT_EQ(v.asString(), c.text);
  }
}

TEST(RemoteConfigValueTest, DefaultsKeepTheirTypedMeaning) {
  EXPECT_EQ(RemoteConfigValue(100).asInt64(), 100);
  EXPECT_EQ(RemoteConfigValue(true).asString(), "true");
  EXPECT_TRUE(RemoteConfigValue(true).asBool());
  EXPECT_FALSE(RemoteConfigValue(false).asBool());
  // In C++ a string literal converts to bool more readily than to std::string, so this checks that
  // the text is not taken for a boolean and read as "true".
  EXPECT_EQ(RemoteConfigValue("Vatiscope? Is it you?").asString(), "Vatiscope? Is it you?");
}

TEST(MemoryRemoteConfigClientTest, CountsServiceContactsByItsOwnClock) {
  MemoryRemoteConfigClient client;
  client.setDefaults(kDefaults);
  client.setServiceValues({{"advertisements_on", "true"}});
  client.fetch(30min, [&](bool) { client.activate(); });
  client.fetch(30min, [&](bool) { client.activate(); });
  // The second fetch falls inside the 30 minutes and is not counted. This client runs the callback
  // before fetch returns, so no waiting is needed.
  EXPECT_EQ(client.serviceRequests(), 1);
  EXPECT_TRUE(client.getBool("advertisements_on"));

  client.setServiceFailing(true);
  client.advanceClock(31min);
  bool result = true;
  client.fetch(30min, [&](bool ok) { result = ok; client.activate(); });
  EXPECT_FALSE(result);
  // A failed attempt still counts as a contact, and the value activated earlier stays in force.
  EXPECT_EQ(client.serviceRequests(), 2);
  EXPECT_TRUE(client.getBool("advertisements_on"));
  EXPECT_EQ(client.info().lastFetchStatus, LastFetchStatus::Failure);
}

}  // namespace
}  // namespace peelora
